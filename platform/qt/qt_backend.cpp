/*
 * Starts the Qt backend for the layer. The constructor creates a QApplication when none exists and
 * hooks Qt's event pump into the thread's queue. It then installs into the layer the window
 * mirror, accessibility, colours, screen area, dialog units, scroll bar metrics, text measuring,
 * chart export, prompter, desktop and clipboard. An application-wide event filter posts key
 * presses to the layer as tasks, swallows other input for disabled top-level windows and forwards
 * palette changes. The destructor undoes these installs, returning the layer to its headless
 * defaults before the mirror is freed and the pump detached.
 */
#include "platform/qt/qt_backend.h"

#include "platform/qt/accessibility.h"
#include "platform/qt/app_icon.h"
#include "platform/qt/chart_painter.h"
#include "platform/qt/control_adapters.h"
#include "platform/qt/key_translation.h"
#include "platform/qt/palette_colours.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_prompter.h"
#include "platform/qt/text.h"
#include "platform/qt/window_mirror.h"
#include "platform/qt/x11_desktop.h"
#include "platform/ui/chart_ctrl.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_task.h"
#include "platform/ui/window_placement.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include <cstdlib>

namespace platform::qt
{

namespace
{

// The layer's screen without a backend.
constexpr RECT kHeadlessWorkArea{0, 0, 1920, 1080};

// Sends Qt's keys to the layer and keeps input away from windows the layer
// has disabled (the owner of a modal dialog).
class InputFilter final : public QObject
{
public:
    explicit InputFilter(WindowMirror& windowMirror) : mirror(windowMirror) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the palette change sent to the application object is acted on. Returning false lets
        // Qt go on delivering it.
        if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp)
        {
            SystemPaletteChanged();
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type())
        {
        case QEvent::KeyPress:
            return KeyPress(*widget, static_cast<QKeyEvent&>(*event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        // Key releases are not translated. Like mouse and wheel input, they are swallowed only for
        // a disabled window and are otherwise left to Qt.
        case QEvent::KeyRelease:
            return Blocked(*widget);
        default:
            return false;
        }
    }

private:
    // True when the top-level layer window under `widget` is disabled.
    bool Blocked(const QWidget& widget) const
    {
        // Uses the top-level window, so a child of a disabled dialog is blocked too. When no layer
        // window is found, nothing is blocked.
        const HWND hwnd = mirror.HandleOf(widget.window());
        const Window* window = FromHandle(hwnd);
        return window && !window->IsWindowEnabled();
    }

    bool KeyPress(QWidget& widget, QKeyEvent& event)
    {
        const HWND target = mirror.HandleOf(&widget);
        if (!target)
            return false; // not ours (a message box, a menu)
        if (Blocked(widget))
            return true;
        // The modifiers must be exactly Alt, so Alt+Shift+Space is not taken as the window menu.
        if (event.key() == Qt::Key_Space && event.modifiers() == Qt::AltModifier)
        {
            // The window menu, as Alt+Space opens it elsewhere.
            const HWND top = mirror.HandleOf(widget.window());
            // Deferred to the layer's loop. Only a CDialogEx opens its menu, yet the key is
            // consumed either way.
            PostTask(
                [top]
                {
                    if (auto* dialog = dynamic_cast<CDialogEx*>(FromHandle(top)))
                        dialog->OpenSystemMenu();
                });
            return true;
        }
        const std::optional<UINT> vk = VirtualKeyOf(event);
        // Keys without a virtual-key code stay with Qt.
        if (!vk)
            return false;
        // Alt with a letter or digit is the dialog's too: the mnemonic of a
        // label or button.
        const bool alt = (event.modifiers() & Qt::AltModifier) != 0;
        // For example, Alt+S gives 'S', which lies within 'A'..'Z', so it counts as a mnemonic.
        const bool mnemonic = alt && ((*vk >= 'A' && *vk <= 'Z') || (*vk >= '0' && *vk <= '9'));
        // Widgets whose mirror handles keys keep ordinary keys in Qt. Only dialog keys and
        // mnemonics are taken from them and routed through the layer.
        if (mirror.HandlesKeys(target) && !IsDialogKey(*vk) && !mnemonic)
            return false;
        unsigned modifiers = 0;
        if (event.modifiers() & Qt::ShiftModifier)
            modifiers |= MOD_SHIFT;
        if (event.modifiers() & Qt::ControlModifier)
            modifiers |= MOD_CONTROL;
        if (event.modifiers() & Qt::AltModifier)
            modifiers |= MOD_ALT;
        std::u16string chars;
        // Typed characters go with the key only to windows that do not handle keys themselves, and
        // only without Ctrl or Alt, so shortcuts type no text. Non-printing characters are
        // dropped.
        if (!mirror.HandlesKeys(target) && !(event.modifiers() & Qt::ControlModifier) && !alt)
            for (QChar c : event.text())
                if (c.isPrint())
                    chars.push_back(c.unicode());
        // Through the layer's loop, with the dialog's PreTranslateMessage
        // first, as a key message from the system's queue.
        PostTask(
            [vk = *vk, modifiers, target, chars]
            {
                PressKey(vk, modifiers, target);
                // Processing the key may have destroyed the target, so it is checked before the
                // characters are typed.
                if (!chars.empty() && IsWindow(target))
                    TypeChars(chars, target);
            });
        // Consumed so that Qt does not also deliver the key to the widget.
        return true;
    }

    WindowMirror& mirror;
};

} // namespace

// Member order matters: arg0 is declared before argv, whose first entry points into arg0's buffer.
// argc and argv must outlive the QApplication, which keeps references to them, and reverse
// destruction frees ownApp first.
struct QtBackend::Parts
{
    explicit Parts(const std::string& programName) : arg0(programName) {}

    int argc = 1;
    std::string arg0;
    char* argv[2] = {arg0.data(), nullptr};
    std::unique_ptr<QApplication> ownApp;
    std::unique_ptr<WindowMirror> mirror;
    std::unique_ptr<QtPrompter> prompter;
    std::unique_ptr<X11Desktop> desktop;
    QtClipboard clipboard;
    std::unique_ptr<InputFilter> filter;
    QMetaObject::Connection focusConnection;
};

QtBackend::QtBackend(const std::string& programName, const std::string& desktopEntry)
    : parts(std::make_unique<Parts>(programName))
{
    // A QApplication that already exists is reused, and this backend never deletes it; only ownApp
    // is destroyed with Parts.
    if (!QApplication::instance())
        parts->ownApp = std::make_unique<QApplication>(parts->argc, parts->argv);
    // Keeps Qt's loop from ending on its own when the last Qt window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(AppIcon());
    // The window class is the application's name (argv[0] only when this
    // backend made the application).
    QApplication::setApplicationName(QString::fromStdString(programName));
    // An empty desktopEntry falls back to the program name.
    QApplication::setDesktopFileName(
        QString::fromStdString(desktopEntry.empty() ? programName : desktopEntry));
    QtEventPump::Instance().Attach();
    // From here on, the current thread's queue is driven through Qt's pump. The destructor clears
    // this before detaching the pump.
    ThreadQueue::ForCurrentThread()->SetPump(&QtEventPump::Instance());
    parts->mirror = std::make_unique<WindowMirror>();
    RegisterControlAdapters(*parts->mirror);
    InstallAccessibility();
    // Read once at start; later changes arrive through the filter's ApplicationPaletteChange case.
    UseSystemColoursOf(QApplication::palette());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
    {
        // The available area leaves out the desktop's panels. Right and bottom are left plus width
        // and top plus height, so a 1920x1050 area at (0,30) gives {0, 30, 1920, 1080}. Without a
        // primary screen, the work area keeps its previous value.
        const QRect area = screen->availableGeometry();
        SetScreenWorkArea(
            RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
    }
    {
        // Dialog units from the screen's dialog font, as the window system
        // measures them.
        const QFontMetrics metrics(QApplication::font());
        const int letters = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // The mean advance of the 52 letters is the horizontal unit and the line height the
        // vertical one. For example, letters totalling 364 pixels give 7.0.
        SetDialogBaseUnits(letters / 52.0, metrics.height());
    }
    SetWindowObserver(parts->mirror.get());
    {
        const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // One style extent serves as both the vertical bar's width and the horizontal bar's
        // height.
        SetSystemMetric(SM_CXVSCROLL, scrollBar);
        SetSystemMetric(SM_CYHSCROLL, scrollBar);
    }
    SetTextWidthFunction(
        [](std::u16string_view text, const CellFont* font)
        {
            QFont measured = QApplication::font();
            // A zero or negative height keeps the application font's size. Bold starts at weight
            // 600, so 700 is drawn bold and 400 is not.
            if (font && font->height > 0)
                measured.setPixelSize(font->height);
            if (font)
                measured.setBold(font->weight >= 600);
            return QFontMetrics(measured).horizontalAdvance(ToQString(text));
        });
    SetChartImageWriter(
        [](const CChartCtrl& chart, const std::string& path, std::string& error)
        {
            QString reason;
            // On failure, Qt's reason is copied into error for the caller.
            if (WriteChartPng(chart, QString::fromStdString(path), reason))
                return true;
            error = reason.toStdString();
            return false;
        });
    parts->prompter = std::make_unique<QtPrompter>(*parts->mirror);
    SetPrompter(parts->prompter.get());
    parts->desktop = std::make_unique<X11Desktop>(parts->mirror.get());
    SetDesktopWindows(parts->desktop.get());
    SetClipboardBackend(&parts->clipboard);
    parts->filter = std::make_unique<InputFilter>(*parts->mirror);
    // Installed on the application, so the filter sees every widget's events before the widget
    // does.
    qApp->installEventFilter(parts->filter.get());
    WindowMirror* mirror = parts->mirror.get();
    // Kept so that the destructor can disconnect it. The lambda holds a raw mirror pointer, so the
    // connection must not outlive parts->mirror.
    parts->focusConnection =
        QObject::connect(qApp, &QApplication::focusChanged,
                         [mirror](QWidget*, QWidget* now) { mirror->QtFocusChanged(now); });
}

QtBackend::~QtBackend()
{
    // Undone first, so that neither focus changes nor filtered input reach the mirror while it is
    // being torn down.
    QObject::disconnect(parts->focusConnection);
    qApp->removeEventFilter(parts->filter.get());
    // Each hook is returned to its headless value: empty functions, zero metrics and units, the
    // fixed work area and null services.
    SetTextWidthFunction({});
    ResetSysColors();
    SetSystemMetric(SM_CXVSCROLL, 0);
    SetSystemMetric(SM_CYHSCROLL, 0);
    SetChartImageWriter({});
    SetDialogBaseUnits(0, 0);
    SetScreenWorkArea(kHeadlessWorkArea);
    SetClipboardBackend(nullptr);
    SetDesktopWindows(nullptr);
    SetPrompter(nullptr);
    SetWindowObserver(nullptr);
    // Freed only after SetWindowObserver(nullptr), so the layer keeps no pointer to it. An owned
    // QApplication goes later, with Parts.
    parts->mirror.reset();
    // The queue lets go of the pump before the pump detaches.
    ThreadQueue::ForCurrentThread()->SetPump(nullptr);
    QtEventPump::Instance().Detach();
}

bool QtBackend::DisplayAvailable()
{
    return platform::DisplayAvailable();
}

WindowMirror& QtBackend::Mirror()
{
    return *parts->mirror;
}

QWidget* QtBackend::WidgetOf(HWND hwnd) const
{
    return parts->mirror->WidgetOf(hwnd);
}

bool QtBackend::SaveScreenshot(HWND hwnd, const std::string& path) const
{
    QWidget* widget = WidgetOf(hwnd);
    if (!widget)
        return false;
    const QString file = QString::fromStdString(path);
    // Creates the file's directory first. The PNG save can still fail, and then false is returned.
    QDir().mkpath(QFileInfo(file).absolutePath());
    return widget->grab().save(file, "PNG");
}

} // namespace platform::qt
