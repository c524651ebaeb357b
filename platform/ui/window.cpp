/*
 * Maps handle numbers to window objects in one locked process-wide registry, which also records
 * each window's creating thread and that thread's message queue. Create registers a window and
 * links it to its parent; Destroy tears down children depth-first and unregisters it. FromHandle
 * resolves a handle only on its owning thread, while QueueOf and IsWindow answer from any thread.
 * Focus is per thread. Windows of registered classes are owned by a second registry until
 * DestroyWindow releases them. The observer hears of each creation, destruction, change and focus
 * move.
 */
#include "platform/ui/window.h"

#include "platform/ui/message_queue.h"
#include "platform/ui/window_internal.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace platform
{

namespace
{

// The window is not owned here. The queue and owner thread let other threads post to it, while
// FromHandle refuses them the object.
struct Entry
{
    Window* window;
    std::shared_ptr<ThreadQueue> queue;
    std::thread::id owner;
};

// Every live window of the process by handle number. Lookups come from any
// thread (posting), so the map is locked; the window objects themselves are
// touched only on their own thread.
struct Registry
{
    std::mutex mutex;
    std::unordered_map<std::uint32_t, Entry> windows;
    std::vector<std::uint32_t> topLevel; // creation order
    // Ids only grow, so a stale handle never matches a newer window unless the 32-bit counter
    // wraps.
    std::uint32_t nextId = 1;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Atomic because the observer may be set from any thread; each use loads it afresh.
std::atomic<WindowObserver*> observer{nullptr};
// Per-thread focus; a default handle means no window has focus.
thread_local HWND focusWindow;

// A window created from a registered class: its procedure is a function.
class ClassWindow final : public Window
{
public:
    explicit ClassWindow(WNDPROC classProc) : proc(classProc) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Passing Handle() lets the class procedure address its window like any other handle.
        return proc(Handle(), message, wParam, lParam);
    }
    std::string_view ClassName() const override { return "Class"; }

private:
    WNDPROC proc;
};

struct ClassRegistry
{
    std::mutex mutex;
    std::map<std::u16string, WNDPROC, std::less<>> classes;
    // Windows of registered classes, owned here until DestroyWindow.
    std::unordered_map<std::uint32_t, std::unique_ptr<Window>> owned;
};

ClassRegistry& TheClasses()
{
    static ClassRegistry classes;
    return classes;
}

} // namespace

void SetWindowObserver(WindowObserver* newObserver)
{
    observer.store(newObserver);
}
WindowObserver* GetWindowObserver()
{
    return observer.load();
}

Window::~Window()
{
    // When this is reached from the destructor, derived parts are already destroyed, so WM_DESTROY
    // goes to Window::WindowProc rather than to an override.
    Destroy();
}

HWND Window::Create(const CreateParams& params)
{
    // A second Create returns the existing handle and ignores the new params.
    if (hwnd)
        return hwnd;
    Registry& registry = TheRegistry();
    {
        std::lock_guard lock(registry.mutex);
        const std::uint32_t id = registry.nextId++;
        registry.windows.emplace(
            id, Entry{this, ThreadQueue::ForCurrentThread(), std::this_thread::get_id()});
        hwnd = HWND{id};
        // Message-only windows count as top-level too. FindWindowByCaption later skips them.
        if (!params.parent || params.parent == HWND_MESSAGE)
            registry.topLevel.push_back(id);
    }
    // The fields are filled before WM_CREATE so that the procedure already sees its text, rect and
    // style.
    parent = params.parent;
    controlId = params.id;
    text = params.text;
    rect = params.rect;
    normalRect = params.rect;
    style = params.style;
    exStyle = params.exStyle;
    // Only a parent living on this thread lists the child, so only such a parent's Destroy reaches
    // it.
    if (parent && parent != HWND_MESSAGE)
        if (Window* parentWindow = FromHandle(parent))
            parentWindow->children.push_back(hwnd);
    if (WindowObserver* current = observer.load())
        current->OnCreated(*this);
    WindowProc(WM_CREATE, 0, 0);
    return hwnd;
}

void Window::Destroy()
{
    if (!hwnd)
        return;
    // The handle is copied because hwnd is cleared at the end, and lookups below still need it.
    const HWND self = hwnd;
    if (WindowObserver* current = observer.load())
        current->OnDestroying(*this);
    WindowProc(WM_DESTROY, 0, 0);
    // The loop runs over a copy because each child's Destroy erases itself from this vector
    // through its parent.
    for (HWND child : std::vector<HWND>(children))
        if (Window* childWindow = FromHandle(child))
            childWindow->Destroy();
    children.clear();
    if (parent && parent != HWND_MESSAGE)
        if (Window* parentWindow = FromHandle(parent))
            std::erase(parentWindow->children, self);
    // Only the calling thread's focus is cleared.
    if (focusWindow == self)
        focusWindow = HWND{};

    // The queue is fetched before unregistering, since QueueOf cannot find the window afterwards.
    std::shared_ptr<ThreadQueue> queue = QueueOf(self);
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        registry.windows.erase(self.id);
        std::erase(registry.topLevel, self.id);
    }
    if (queue)
    {
        queue->KillTimersOf(self);
        queue->RemoveMessagesOf(self);
    }
    // The object survives; a later Create gives it a fresh id.
    hwnd = HWND{};
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(message, wParam, lParam);
}

LRESULT Window::DefWindowProc(UINT message, WPARAM, LPARAM)
{
    // Going through DestroyWindow also releases a class window from its owner.
    if (message == WM_CLOSE)
        DestroyWindow(hwnd);
    return 0;
}

void Window::NotifyChanged(WindowChange what)
{
    // Nothing is reported before Create or after Destroy.
    if (!hwnd)
        return;
    if (WindowObserver* current = observer.load())
        current->OnChanged(*this, what);
}

void Window::SetWindowText(std::u16string newText)
{
    if (newText == text)
        return;
    text = std::move(newText);
    NotifyChanged(WindowChange::Text);
    OnTextChanged();
}

void Window::MoveWindow(const RECT& newRect)
{
    if (newRect == rect)
        return;
    // A move of the same size reports Rect but sends no WM_SIZE. For a 300×200 rect, lParam
    // carries 300 in the low word and 200 in the high word.
    const bool resized = newRect.Width() != rect.Width() || newRect.Height() != rect.Height();
    rect = newRect;
    // normalRect follows only in the normal state, so the restore size survives minimise and
    // maximise.
    if (!IsIconic() && !IsZoomed())
        normalRect = newRect;
    NotifyChanged(WindowChange::Rect);
    if (hwnd && resized)
        WindowProc(WM_SIZE, 0,
                   static_cast<LPARAM>(MAKEWPARAM(static_cast<unsigned>(rect.Width()),
                                                  static_cast<unsigned>(rect.Height()))));
}

void Window::ModifyStyle(DWORD remove, DWORD add)
{
    // Add is applied after remove, so a bit in both ends up set.
    const DWORD newStyle = (style & ~remove) | add;
    if (newStyle == style)
        return;
    style = newStyle;
    NotifyChanged(WindowChange::Style);
}

void Window::ModifyStyleEx(DWORD remove, DWORD add)
{
    const DWORD newStyle = (exStyle & ~remove) | add;
    if (newStyle == exStyle)
        return;
    exStyle = newStyle;
    // Extended style changes also report Style; WindowChange has no separate kind for them.
    NotifyChanged(WindowChange::Style);
}

void Window::ShowWindow(bool show)
{
    const bool was = IsWindowVisible();
    ModifyStyle(show ? 0 : WS_VISIBLE, show ? WS_VISIBLE : 0);
    // The style changes even before Create, but WM_SHOWWINDOW is sent only to a created window
    // whose visibility actually flipped.
    if (hwnd && was != show)
        WindowProc(WM_SHOWWINDOW, show ? 1 : 0, 0);
}

void Window::EnableWindow(bool enable)
{
    const bool was = IsWindowEnabled();
    ModifyStyle(enable ? WS_DISABLED : 0, enable ? 0 : WS_DISABLED);
    if (hwnd && was != enable)
        WindowProc(WM_ENABLE, enable ? 1 : 0, 0);
}

Window* Window::GetDlgItem(int id) const
{
    // This searches direct children only and returns the first match in creation order.
    for (HWND child : children)
        if (Window* window = FromHandle(child); window && window->GetDlgCtrlID() == id)
            return window;
    return nullptr;
}

Window* FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.windows.find(hwnd.id);
    // A live window owned by another thread also gives nullptr here, unlike IsWindow.
    if (it == registry.windows.end() || it->second.owner != std::this_thread::get_id())
        return nullptr;
    return it->second.window;
}

std::shared_ptr<ThreadQueue> QueueOf(HWND hwnd)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.windows.find(hwnd.id);
    return it == registry.windows.end() ? nullptr : it->second.queue;
}

std::vector<HWND> TopLevelWindows()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<HWND> result;
    for (std::uint32_t id : registry.topLevel)
        if (registry.windows.at(id).owner == std::this_thread::get_id())
            result.push_back(HWND{id});
    return result;
}

HWND FindWindowByCaption(std::u16string_view caption)
{
    // Only the calling thread's top-level windows are searched.
    for (HWND hwnd : TopLevelWindows())
        if (Window* window = FromHandle(hwnd);
            window && !window->IsMessageOnly() && window->GetWindowText() == caption)
            return hwnd;
    return HWND{};
}

bool IsWindow(HWND hwnd)
{
    if (!hwnd)
        return false;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.windows.count(hwnd.id) != 0;
}

namespace
{
// Where the client area of `hwnd` starts on screen.
std::optional<POINT> ClientOrigin(HWND hwnd)
{
    const Window* window = FromHandle(hwnd);
    if (!window)
        return std::nullopt;
    POINT origin{0, 0};
    // Offsets are summed up the parent chain: a child at (10, 20) in a top-level window at (100,
    // 50) has its client origin at (110, 70). The walk also stops at a parent not found on this
    // thread.
    while (window)
    {
        const RECT rect = window->GetWindowRect();
        origin.x += rect.left;
        origin.y += rect.top;
        if (window->IsTopLevel())
            break;
        window = FromHandle(window->GetParent());
    }
    return origin;
}
} // namespace

bool ClientToScreen(HWND hwnd, POINT& point)
{
    const std::optional<POINT> origin = ClientOrigin(hwnd);
    if (!origin)
        return false;
    point.x += origin->x;
    point.y += origin->y;
    return true;
}

bool ScreenToClient(HWND hwnd, POINT& point)
{
    const std::optional<POINT> origin = ClientOrigin(hwnd);
    if (!origin)
        return false;
    point.x -= origin->x;
    point.y -= origin->y;
    return true;
}

bool DestroyWindow(HWND hwnd)
{
    Window* window = FromHandle(hwnd);
    if (!window)
        return false;
    window->Destroy();
    // A class window is taken out of the owner map under the lock and handed to BuryWindow after
    // the lock is released.
    std::unique_ptr<Window> owned;
    {
        ClassRegistry& classes = TheClasses();
        std::lock_guard lock(classes.mutex);
        auto it = classes.owned.find(hwnd.id);
        if (it != classes.owned.end())
        {
            owned = std::move(it->second);
            classes.owned.erase(it);
        }
    }
    if (owned)
        BuryWindow(std::move(owned));
    return true;
}

HWND GetFocus()
{
    return focusWindow;
}

HWND SetFocus(HWND hwnd)
{
    const HWND old = focusWindow;
    // The same handle, or one not found on this thread, changes nothing. A null handle clears
    // focus.
    if (hwnd == old || (hwnd && !FromHandle(hwnd)))
        return old;
    // Focus is stored before the messages so that handlers calling GetFocus see the new window.
    // WM_KILLFOCUS carries the new id and WM_SETFOCUS the old one.
    focusWindow = hwnd;
    if (Window* oldWindow = FromHandle(old))
        oldWindow->WindowProc(WM_KILLFOCUS, hwnd.id, 0);
    if (Window* newWindow = FromHandle(hwnd))
        newWindow->WindowProc(WM_SETFOCUS, old.id, 0);
    if (WindowObserver* current = observer.load())
        current->OnFocusChanged(old, hwnd);
    return old;
}

bool RegisterWindowClass(std::u16string_view className, WNDPROC proc)
{
    ClassRegistry& classes = TheClasses();
    std::lock_guard lock(classes.mutex);
    // An existing name keeps its first procedure; emplace does not overwrite it.
    return classes.classes.emplace(std::u16string(className), proc).second;
}

HWND CreateWindowOfClass(std::u16string_view className, const CreateParams& params)
{
    WNDPROC proc = nullptr;
    ClassRegistry& classes = TheClasses();
    {
        std::lock_guard lock(classes.mutex);
        // The transparent std::less<> lets a u16string_view look up the map without building a
        // string.
        auto it = classes.classes.find(className);
        if (it == classes.classes.end())
            return HWND{};
        proc = it->second;
    }
    // The window is created outside the lock because WM_CREATE runs the class procedure, which may
    // register or create classes itself.
    auto window = std::make_unique<ClassWindow>(proc);
    const HWND hwnd = window->Create(params);
    std::lock_guard lock(classes.mutex);
    classes.owned.emplace(hwnd.id, std::move(window));
    return hwnd;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = FromHandle(hwnd);
    return window ? window->DefWindowProc(message, wParam, lParam) : 0;
}

LPARAM GetWindowLongPtr(HWND hwnd, int index)
{
    Window* window = FromHandle(hwnd);
    // Only GWLP_USERDATA is supported. Other indexes read 0, and writes to them are ignored and
    // return 0.
    return window && index == GWLP_USERDATA ? window->GetUserData() : 0;
}

LPARAM SetWindowLongPtr(HWND hwnd, int index, LPARAM value)
{
    Window* window = FromHandle(hwnd);
    if (!window || index != GWLP_USERDATA)
        return 0;
    const LPARAM old = window->GetUserData();
    window->SetUserData(value);
    return old;
}

} // namespace platform
