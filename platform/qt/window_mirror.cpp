/*
 * Keeps one Qt widget for each mirrored layer window, keyed by the handle's id, and keeps it in
 * step with the layer. OnCreated picks an adapter (the top-level one, the one registered for the
 * class name, or the empty generic child), makes the widget, tags it with the handle and applies
 * text, content, rectangle and style. OnChanged and OnFocusChanged re-apply one part, and
 * OnDestroying deletes the widget. The way back, from Qt geometry, state and focus to the layer,
 * runs through TopLevelGeometryChanged, TopLevelStateChanged and QtFocusChanged. Each
 * layer-to-widget step runs inside an ApplyScope, so the widget events it causes are not reported
 * back as user actions.
 */
#include "platform/qt/window_mirror.h"

#include "platform/qt/accessibility.h"
#include "platform/qt/text.h"
#include "platform/qt/top_level_widget.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_task.h"
#include "platform/ui/window_placement.h"

#include <QApplication>
#include <QVariant>

namespace platform::qt
{

namespace
{

// Widget property holding the layer handle's id; HandleOf reads it.
constexpr const char* kHandleProperty = "brindleHwnd";

// A child window of a kind no adapter knows: an empty area of its size.
class GenericChildAdapter final : public ControlAdapter
{
public:
    QWidget* Make(Window&, QWidget* parent, WindowMirror&) override { return new QWidget(parent); }
};

class TopLevelAdapter final : public ControlAdapter
{
public:
    QWidget* Make(Window& window, QWidget* parent, WindowMirror& mirror) override
    {
        return new TopLevelWidget(window.Handle(), mirror, parent);
    }
    void SyncText(Window& window, QWidget& widget) override
    {
        widget.setWindowTitle(ToQString(window.GetWindowText()));
    }
};

} // namespace

// A counter, not a flag: nested scopes keep Applying() true until the outermost one ends.
class WindowMirror::ApplyScope
{
public:
    explicit ApplyScope(WindowMirror& owner) : mirror(owner) { ++owner.applying; }
    ~ApplyScope() { --mirror.applying; }
    ApplyScope(const ApplyScope&) = delete;
    ApplyScope& operator=(const ApplyScope&) = delete;

private:
    WindowMirror& mirror;
};

WindowMirror::WindowMirror()
    : genericChild(std::make_unique<GenericChildAdapter>()),
      topLevel(std::make_unique<TopLevelAdapter>())
{
}

// Child widgets are deleted with their top-level parent. QPointer is null for a widget Qt has
// already deleted.
WindowMirror::~WindowMirror()
{
    // Top-level widgets own their children.
    for (auto& [id, entry] : entries)
        if (entry.widget && entry.widget->isWindow())
            delete entry.widget.data();
}

void WindowMirror::Register(std::string className, std::unique_ptr<ControlAdapter> adapter)
{
    // A second registration for the same class name replaces the first.
    adapters[std::move(className)] = std::move(adapter);
}

ControlAdapter& WindowMirror::AdapterFor(const Window& window)
{
    // A top-level window gets TopLevelAdapter whatever its class name, so registered adapters
    // serve only child windows.
    if (window.IsTopLevel())
        return *topLevel;
    auto it = adapters.find(window.ClassName());
    return it != adapters.end() ? *it->second : *genericChild;
}

QWidget* WindowMirror::WidgetOf(HWND hwnd) const
{
    auto it = entries.find(hwnd.id);
    return it == entries.end() ? nullptr : it->second.widget.data();
}

HWND WindowMirror::HandleOf(const QWidget* widget) const
{
    // Walks up the parents, so a widget inside a control's widget maps to that control. The id
    // must still be in entries, so a property left from a destroyed window is passed over; HWND{}
    // when nothing matches.
    for (const QWidget* w = widget; w; w = w->parentWidget())
    {
        const QVariant value = w->property(kHandleProperty);
        if (value.isValid())
        {
            const HWND hwnd{value.toUInt()};
            if (entries.count(hwnd.id))
                return hwnd;
        }
    }
    return HWND{};
}

bool WindowMirror::HandlesKeys(HWND hwnd) const
{
    auto it = entries.find(hwnd.id);
    return it != entries.end() && it->second.adapter->HandlesKeys();
}

void WindowMirror::OnCreated(Window& window)
{
    // Message-only windows and children of unmirrored windows get no entry, so later OnChanged and
    // OnDestroying calls for them return at once.
    if (window.IsMessageOnly())
        return;
    QWidget* parent = nullptr;
    if (!window.IsTopLevel())
    {
        parent = WidgetOf(window.GetParent());
        if (!parent)
            return; // a child of an unmirrored window stays unseen too
    }
    else
    {
        // A dialog stays above its owner; another new top-level window
        // above the one that was active.
        const auto* dialog = dynamic_cast<const CDialogEx*>(&window);
        // A dialog's owner may be a child window, and activeWindow may be null, so the parent is
        // taken up to its top-level widget when there is one.
        parent = dialog ? WidgetOf(dialog->GetOwner()) : nullptr;
        if (!parent)
            parent = QApplication::activeWindow();
        if (parent)
            parent = parent->window();
    }
    // Set before Make, so events from construction and first placement are not reported back.
    ApplyScope scope(*this);
    ControlAdapter& adapter = AdapterFor(window);
    QWidget* widget = adapter.Make(window, parent, *this);
    widget->setProperty(kHandleProperty, QVariant::fromValue(window.Handle().id));
    // The entry exists before the sync calls, so adapters can already find the widget by handle. A
    // reused id overwrites the older entry.
    entries[window.Handle().id] = Entry{widget, &adapter};
    adapter.SyncText(window, *widget);
    adapter.SyncContent(window, *widget);
    // The rectangle comes before the style, so a window is at its size before it first shows.
    ApplyRect(window, *widget);
    ApplyStyle(window, *widget);
}

void WindowMirror::OnDestroying(Window& window)
{
    auto it = entries.find(window.Handle().id);
    if (it == entries.end())
        return;
    // The entry is erased before the widget is deleted, so lookups made during the deletion no
    // longer find this handle.
    QPointer<QWidget> widget = it->second.widget;
    entries.erase(it);
    if (widget)
    {
        ApplyScope scope(*this);
        widget->hide();
        delete widget.data();
    }
}

void WindowMirror::OnChanged(Window& window, WindowChange what)
{
    auto it = entries.find(window.Handle().id);
    if (it == entries.end() || !it->second.widget)
        return;
    QWidget& widget = *it->second.widget;
    ApplyScope scope(*this);
    switch (what)
    {
    case WindowChange::Text:
        it->second.adapter->SyncText(window, widget);
        break;
    case WindowChange::Rect:
        ApplyRect(window, widget);
        break;
    // A style change is also passed to the adapter as a content change.
    case WindowChange::Style:
        ApplyStyle(window, widget);
        it->second.adapter->SyncContent(window, widget);
        break;
    case WindowChange::Content:
        it->second.adapter->SyncContent(window, widget);
        break;
    }
}

void WindowMirror::OnFocusChanged(HWND, HWND to)
{
    QWidget* widget = WidgetOf(to);
    // Returning when the widget already has focus keeps Qt from raising a focus event that would
    // echo back.
    if (!widget || widget->hasFocus())
        return;
    ApplyScope scope(*this);
    if (QWidget* proxy = widget->focusProxy())
        widget = proxy;
    widget->setFocus(Qt::OtherFocusReason);
}

void WindowMirror::ApplyRect(Window& window, QWidget& widget)
{
    const QRect rect = ToQRect(window.GetWindowRect());
    if (window.IsTopLevel())
    {
        // While minimised or maximised, Qt keeps its own geometry. Equal minimum and maximum is
        // the fixed-size mark set by TopLevelWidget::ApplyStyle; without renewing it, setGeometry
        // would be held to the old size.
        if ((window.GetStyle() & (WS_MINIMIZE | WS_MAXIMIZE)) == 0 && widget.geometry() != rect)
        {
            // A window the user may not resize keeps its size fixed, at
            // whatever size the program gives it.
            if (widget.minimumSize() == widget.maximumSize())
                widget.setFixedSize(rect.size());
            widget.setGeometry(rect);
        }
    }
    else
    {
        auto it = entries.find(window.Handle().id);
        // A child goes where its adapter puts it; the plain rectangle is used only without an
        // entry.
        const QRect placed = it != entries.end()
                                 ? it->second.adapter->Geometry(window.GetWindowRect(), widget)
                                 : rect;
        if (widget.geometry() != placed)
            widget.setGeometry(placed);
    }
}

void WindowMirror::ApplyStyle(Window& window, QWidget& widget)
{
    const DWORD style = window.GetStyle();
    // The labels are read only on the change from hidden to visible, once for each show.
    if (window.IsTopLevel())
    {
        // Its controls are all there once it shows: each edit, combo box
        // and list box takes its label's text as its name.
        if ((style & WS_VISIBLE) && !widget.isVisible())
            NameControlsByTheirLabels(window, *this);
        // The cast holds because every top-level window is made by TopLevelAdapter, which creates
        // a TopLevelWidget.
        static_cast<TopLevelWidget&>(widget).ApplyStyle(style);
        return;
    }
    widget.setEnabled((style & WS_DISABLED) == 0);
    widget.setVisible((style & WS_VISIBLE) != 0);
}

void WindowMirror::PostToWindow(HWND hwnd, std::function<void(Window&)> work)
{
    // The handle is looked up again when the task runs, so a window destroyed meanwhile is
    // skipped.
    PostTask(
        [hwnd, work = std::move(work)]
        {
            if (Window* window = FromHandle(hwnd))
                work(*window);
        });
}

void WindowMirror::TopLevelGeometryChanged(HWND hwnd, QWidget& widget)
{
    if (Applying())
        return;
    // The state first: a maximised size must not become the normal one.
    TopLevelStateChanged(hwnd, widget);
    Window* window = FromHandle(hwnd);
    // A minimised window keeps the rectangle it had, so that its controls
    // keep their layout for the restore.
    if (!window || window->IsIconic())
        return;
    const QRect g = widget.geometry();
    ApplyScope scope(*this);
    // Qt gives left, top, width and height; the RECT has right and bottom past the edge: 300×200
    // at (10,20) becomes {10,20,310,220}.
    window->MoveWindow(RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
}

void WindowMirror::TopLevelStateChanged(HWND hwnd, QWidget& widget)
{
    if (Applying())
        return;
    Window* window = FromHandle(hwnd);
    if (!window || !widget.isVisible())
        return;
    const Qt::WindowStates state = widget.windowState();
    UINT command = 0;
    // Minimised is tested first because Qt can set both bits. Minimized|Maximized with the layer
    // not iconic gives SW_MINIMIZE; later Maximized alone with the layer iconic gives
    // SW_SHOWMAXIMIZED.
    if ((state & Qt::WindowMinimized) && !window->IsIconic())
        command = SW_MINIMIZE;
    else if (!(state & Qt::WindowMinimized) && (state & Qt::WindowMaximized) && !window->IsZoomed())
        command = SW_SHOWMAXIMIZED;
    else if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized)) &&
             (window->IsIconic() || window->IsZoomed()))
        command = SW_RESTORE;
    if (command == 0)
        return;
    // The layer's state change keeps its normal rectangle and tells the
    // window (WM_SIZE); the widget is already in that state.
    ApplyScope scope(*this);
    ShowWindow(hwnd, command);
    // After a restore to the normal state, the widget takes the layer's normal rectangle.
    if (command == SW_RESTORE && !window->IsZoomed())
    {
        const RECT r = window->GetWindowRect();
        widget.setGeometry(r.left, r.top, r.Width(), r.Height());
    }
}

void WindowMirror::QtFocusChanged(QWidget* now)
{
    // now is null when focus leaves the application.
    if (Applying() || !now)
        return;
    const HWND hwnd = HandleOf(now);
    if (!hwnd)
        return;
    PostTask(
        [hwnd]
        {
            // Skips a window that is gone or already has the layer's focus, so OnFocusChanged does
            // not set Qt focus a second time.
            if (FromHandle(hwnd) && GetFocus() != hwnd)
                SetFocus(hwnd);
        });
}

} // namespace platform::qt
