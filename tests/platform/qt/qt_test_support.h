// What the GUI tests share: one offscreen QApplication per process, the Qt
// backend in place for each test, and screenshots under build/screenshots/.
#pragma once

#include "platform/qt/qt_backend.h"
#include "platform/ui/win_types.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class QImage;
class QRect;
class QString;
class QWidget;

namespace qt_testing
{

// The process's QApplication on the offscreen platform, made on first use.
void EnsureApplication();

// Where a test's picture goes: <build>/screenshots/<name>.png.
std::string ScreenshotPath(const std::string& name);

// Saves a picture of `widget` (its whole window) and checks it was written.
void SaveScreenshot(QWidget& widget, const std::string& name);
// Saves a picture made by the test.
void SaveImage(const QImage& image, const std::string& name);

// Why `text` does not fit `area` in the widget's font: empty when it fits.
// Wrapping text may take more lines, as long as each word fits the width
// and all lines fit the height; without wrapping, only its line breaks
// start new lines.
std::string Misfit(const QWidget& widget, const QRect& area, const QString& text, bool wraps);

// Calls `onMessage` for every message after creation.
class ScriptedWindow final : public platform::Window
{
public:
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override
    {
        if (onMessage)
            onMessage(message, wParam, lParam);
        return Window::WindowProc(message, wParam, lParam);
    }
    std::function<void(platform::UINT, platform::WPARAM, platform::LPARAM)> onMessage;
};

class QtTest : public ::testing::Test
{
protected:
    QtTest();
    ~QtTest() override;

    QWidget* WidgetOf(platform::HWND hwnd) const { return backend->WidgetOf(hwnd); }
    // The widget of the dialog's control `id`.
    QWidget* Widget(const platform::Window& dialog, int id) const;

    // Runs what Qt posted to the layer, and what the layer answered.
    static void Settle();

    std::unique_ptr<platform::qt::QtBackend> backend;
};

} // namespace qt_testing
