/*
 * Shows one top-level layer window as a Qt window and carries what the user does to it back to the
 * layer. ApplyStyle turns the layer's style bits into window flags, resize limits and a show
 * state. The close, move, resize and state-change handlers pass the event to the WindowMirror,
 * which drops it while it is applying layer state itself. The context menu is opened by a task
 * posted to the layer's loop, not from inside the Qt handler.
 */
#include "platform/qt/top_level_widget.h"

#include "platform/qt/window_mirror.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/ui/styles.h"
#include "platform/ui/ui_task.h"
#include "platform/ui/window.h"

#include <QCloseEvent>
#include <QContextMenuEvent>

namespace platform::qt
{

// With an owner the widget is a Qt::Dialog, which stays above that owner; without one it is a free
// Qt::Window.
TopLevelWidget::TopLevelWidget(HWND handle, WindowMirror& windowMirror, QWidget* owner)
    : QWidget(owner, owner ? Qt::Dialog : Qt::Window), hwnd(handle), mirror(windowMirror)
{
}

void TopLevelWidget::ApplyStyle(DWORD style)
{
    const DWORD frameBits = WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CAPTION;
    // Only the frame bits change window flags, and setWindowFlags hides the widget and re-creates
    // its native window, so this block runs only on the first call or when a frame bit differs
    // from the last style applied; a change of WS_DISABLED alone skips it.
    if (!styled || ((style ^ appliedStyle) & frameBits) != 0)
    {
        // Keeps only the window type (Dialog or Window); every hint is rebuilt from the style.
        Qt::WindowFlags flags = windowFlags() & Qt::WindowType_Mask;
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        if (style & WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint;
        if (style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (style & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
        // Visibility and geometry are saved because setWindowFlags hides the widget; both are
        // restored below.
        const bool visible = isVisible();
        const QRect kept = geometry();
        setWindowFlags(flags);
        setGeometry(kept);
        if (style & WS_THICKFRAME)
        {
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        else
        {
            // Without WS_THICKFRAME the current size becomes both minimum and maximum, which
            // WindowMirror::ApplyRect reads as a size the user may not change.
            setFixedSize(size());
        }
        if (visible)
            show();
    }
    styled = true;
    appliedStyle = style;

    // A hidden window ignores its minimise and maximise bits.
    if ((style & WS_VISIBLE) == 0)
    {
        hide();
        return;
    }
    // showNormal runs only for a hidden or minimised or maximised widget, so a normal visible
    // window is not shown again.
    if (style & WS_MINIMIZE)
        showMinimized();
    else if (style & WS_MAXIMIZE)
        showMaximized();
    else if (isHidden() || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        showNormal();
}

void TopLevelWidget::closeEvent(QCloseEvent* event)
{
    // The layer decides: its close handler destroys the window (or not).
    event->ignore();
    // The layer window may already be gone. A disabled window, such as one under a modal dialog,
    // gets no WM_CLOSE.
    const Window* window = FromHandle(hwnd);
    if (!mirror.Applying() && window && window->IsWindowEnabled())
        PostMessage(hwnd, WM_CLOSE, 0, 0);
}

void TopLevelWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    mirror.TopLevelGeometryChanged(hwnd, *this);
}

void TopLevelWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mirror.TopLevelGeometryChanged(hwnd, *this);
}

void TopLevelWidget::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened from the keyboard has no mouse position, so it opens at the widget's top-left
    // corner in screen coordinates.
    const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                  : mapToGlobal(QPoint(0, 0));
    const HWND target = hwnd;
    // Only the handle is captured. When the task runs, the window must still exist and be a
    // CDialogEx.
    PostTask(
        [target, at]
        {
            if (auto* dialog = dynamic_cast<CDialogEx*>(FromHandle(target)))
                dialog->OpenSystemMenu(POINT{at.x(), at.y()});
        });
    event->accept();
}

void TopLevelWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only minimise, maximise and restore are reported; other change events stop at QWidget.
    if (event->type() == QEvent::WindowStateChange)
        mirror.TopLevelStateChanged(hwnd, *this);
}

} // namespace platform::qt
