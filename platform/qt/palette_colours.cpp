/*
 * Maps Qt's palette onto the layer's system colours. The stock colours are always restored first,
 * and only a dark palette then overrides seven of them, each paired by position with a palette
 * role. On a palette change the colours are rewritten at once, while the WM_SYSCOLORCHANGE
 * broadcast and the repaint of every Qt widget wait for a task on the layer's loop.
 */
#include "platform/qt/palette_colours.h"

#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_task.h"
#include "platform/ui/window.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <array>

namespace platform::qt
{

namespace
{

COLORREF ToColorRef(const QColor& colour)
{
    return RGB(static_cast<unsigned>(colour.red()), static_cast<unsigned>(colour.green()),
               static_cast<unsigned>(colour.blue()));
}

} // namespace

bool PaletteIsDark(const QPalette& palette)
{
    // Compares the two lightnesses with each other rather than with a fixed threshold, so light
    // text on a dark window counts as dark whatever the exact shades.
    return palette.color(QPalette::Window).lightnessF() <
           palette.color(QPalette::WindowText).lightnessF();
}

void UseSystemColoursOf(const QPalette& palette)
{
    // Restored first so that a switch from dark back to light leaves none of the earlier dark
    // colours behind.
    ResetSysColors();
    if (!PaletteIsDark(palette))
        return;
    // The two arrays pair by position: COLOR_BTNFACE takes the window colour and COLOR_GRAYTEXT
    // the disabled text colour. Reordering one array without the other mismatches them.
    const std::array indexes{COLOR_WINDOW,  COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT,
                             COLOR_BTNFACE, COLOR_GRAYTEXT,   COLOR_BTNTEXT};
    const std::array colours{
        ToColorRef(palette.color(QPalette::Base)),
        ToColorRef(palette.color(QPalette::Text)),
        ToColorRef(palette.color(QPalette::Highlight)),
        ToColorRef(palette.color(QPalette::HighlightedText)),
        ToColorRef(palette.color(QPalette::Window)),
        ToColorRef(palette.color(QPalette::Disabled, QPalette::Text)),
        ToColorRef(palette.color(QPalette::ButtonText)),
    };
    SetSysColors(static_cast<int>(indexes.size()), indexes.data(), colours.data());
}

void SystemPaletteChanged()
{
    UseSystemColoursOf(QApplication::palette());
    // Through the layer's loop, as the window system's broadcast arrives.
    PostTask(
        []
        {
            for (const HWND hwnd : TopLevelWindows())
                if (IsWindow(hwnd))
                    SendMessage(hwnd, WM_SYSCOLORCHANGE, 0, 0);
            for (QWidget* widget : QApplication::allWidgets())
                widget->update();
        });
}

} // namespace platform::qt
