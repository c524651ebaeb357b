/*
 * Gives the GUI tests one QApplication for the whole process, a fresh Qt backend for each QtTest,
 * and pictures and fit checks of what is drawn. EnsureApplication must run before the backend is
 * made, which is why the QtTest constructor calls it first. Settle alternates Qt's event queue
 * with the layer's message queue. Screenshots go to a screenshots folder under BRINDLE_TEST_ROOT,
 * or under the working directory when that variable is unset or empty.
 */
#include "qt_test_support.h"

#include "platform/ui/message_queue.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <string_view>

namespace qt_testing
{

void EnsureApplication()
{
    // A function-local static, so the lambda runs only on the first call and every later call
    // reuses its result.
    static QApplication* app = []
    {
        // One a test made itself, on a platform of its choice.
        if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
            return existing;
        // The offscreen platform, with any options a test chose for it.
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        // A value such as "offscreen:..." keeps the options after the name; any other value, or
        // none, becomes plain "offscreen".
        if (!platform || std::string_view(platform).substr(0, 9) != "offscreen")
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Static because QApplication keeps using argc and argv for as long as it lives.
        static int argc = 1;
        static char name[] = "test_qt";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

std::string ScreenshotPath(const std::string& name)
{
    const char* root = std::getenv("BRINDLE_TEST_ROOT");
    const std::string base = root && *root ? root : ".";
    return base + "/screenshots/" + name + ".png";
}

void SaveScreenshot(QWidget& widget, const std::string& name)
{
    SaveImage(widget.window()->grab().toImage(), name);
}

void SaveImage(const QImage& image, const std::string& name)
{
    const QString path = QString::fromStdString(ScreenshotPath(name));
    // The folder and its parents are made first, as saving a PNG does not create them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

std::string Misfit(const QWidget& widget, const QRect& area, const QString& text, bool wraps)
{
    const QFontMetrics metrics(widget.font());
    if (!wraps && !text.contains(u'\n'))
    {
        const int width = metrics.horizontalAdvance(text);
        // For example, 80 px of text in a 16 px line fails a 60x20 area, with the message "80x16
        // on one line, in 60x20".
        if (width <= area.width() && metrics.height() <= area.height())
            return {};
        return std::to_string(width) + "x" + std::to_string(metrics.height()) +
               " on one line, in " + std::to_string(area.width()) + "x" +
               std::to_string(area.height());
    }
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, area.width(), 0x3FFF), wraps ? Qt::TextWordWrap : 0, text);
    if (needed.width() <= area.width() && needed.height() <= area.height())
        return {};
    return std::to_string(needed.width()) + "x" + std::to_string(needed.height()) +
           (wraps ? " wrapped" : " in lines") + ", in " + std::to_string(area.width()) + "x" +
           std::to_string(area.height());
}

QtTest::QtTest()
{
    EnsureApplication();
    backend = std::make_unique<platform::qt::QtBackend>("brindle");
}

QtTest::~QtTest() = default;

QWidget* QtTest::Widget(const platform::Window& dialog, int id) const
{
    return WidgetOf(dialog.GetDlgItem(id)->Handle());
}

void QtTest::Settle()
{
    for (int i = 0; i < 3; ++i)
    {
        QApplication::processEvents();
        platform::PumpWaitingMessages();
    }
}

} // namespace qt_testing

// Fontconfig keeps a few bytes of its cache until the process ends; that is
// the library's, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
