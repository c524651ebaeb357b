/*
 * Keeps a per-thread stack of modal windows: each ModalScope pushes its handle and disables an
 * owner that was enabled, and its destructor removes that handle and re-enables the owner only if
 * it disabled it, so scopes can nest.
 */
#include "platform/ui/active_window.h"

#include "platform/ui/window.h"

#include <algorithm>
#include <vector>

namespace platform
{

namespace
{
thread_local std::vector<HWND> modalStack;
}

HWND GetActiveWindow()
{
    // The newest modal that still exists wins; destroyed ones are skipped, not removed.
    for (auto it = modalStack.rbegin(); it != modalStack.rend(); ++it)
        if (IsWindow(*it))
            return *it;
    HWND hwnd = GetFocus();
    // With no live modal, climb from the focus to its first top-level ancestor; a handle
    // FromHandle does not know ends the climb with none.
    while (Window* window = FromHandle(hwnd))
    {
        if (window->IsTopLevel())
            return hwnd;
        hwnd = window->GetParent();
    }
    return HWND{};
}

ModalScope::ModalScope(HWND modalHandle, HWND ownerHandle) : modal(modalHandle), owner(ownerHandle)
{
    modalStack.push_back(modalHandle);
    if (Window* ownerWindow = FromHandle(ownerHandle);
        ownerWindow && ownerWindow->IsWindowEnabled())
    {
        ownerWindow->EnableWindow(false);
        reenableOwner = true;
    }
}

ModalScope::~ModalScope()
{
    // Searching from the back removes this scope's own entry even when scopes end out of order.
    auto it = std::find(modalStack.rbegin(), modalStack.rend(), modal);
    if (it != modalStack.rend())
        modalStack.erase(std::next(it).base());
    if (reenableOwner)
        if (Window* ownerWindow = FromHandle(owner))
            ownerWindow->EnableWindow(true);
}

} // namespace platform
