/*
 * Implements the window placement record's 44-byte form and the state changes behind ShowWindow,
 * GetWindowPlacement and SetWindowPlacement. ToBytes and FromBytes write and read the record's
 * eleven 32-bit fields in declaration order, low byte first. Minimise, Maximise and Restore change
 * a Window's style bits, its restore-to-maximised flag and its rectangle, then report the change
 * with a WM_SIZE. ShowWindow picks one of them from the show command, and SetWindowPlacement
 * stores the normal rectangle before calling ShowWindow. The work area is shared state behind a
 * mutex and is what maximising and the fitting helpers measure against.
 */
#include "platform/ui/window_placement.h"

namespace platform
{

namespace
{
// Appends value as four bytes, lowest first: 44 gives 2C 00 00 00.
void Put(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Reads four bytes at offset as a little-endian value, starting from the highest byte and shifting
// each earlier one up: 2C 00 00 00 gives 44. The caller keeps offset + 4 within in.
std::uint32_t Get(const std::vector<std::uint8_t>& in, size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | in[offset + static_cast<size_t>(i)];
    return value;
}

// The unsigned value reinterpreted as int, so FF FF FF FF reads back as the -1 that ToBytes wrote.
int GetInt(const std::vector<std::uint8_t>& in, size_t offset)
{
    return static_cast<int>(Get(in, offset));
}
} // namespace

std::vector<std::uint8_t> WINDOWPLACEMENT::ToBytes() const
{
    std::vector<std::uint8_t> out;
    out.reserve(kSize);
    // Eleven fields of four bytes each fill exactly kSize; the point and rectangle coordinates go
    // through uint32_t so that negative values keep their bit pattern.
    for (std::uint32_t value :
         {length, flags, showCmd, static_cast<std::uint32_t>(ptMinPosition.x),
          static_cast<std::uint32_t>(ptMinPosition.y), static_cast<std::uint32_t>(ptMaxPosition.x),
          static_cast<std::uint32_t>(ptMaxPosition.y),
          static_cast<std::uint32_t>(rcNormalPosition.left),
          static_cast<std::uint32_t>(rcNormalPosition.top),
          static_cast<std::uint32_t>(rcNormalPosition.right),
          static_cast<std::uint32_t>(rcNormalPosition.bottom)})
        Put(out, value);
    return out;
}

std::optional<WINDOWPLACEMENT> WINDOWPLACEMENT::FromBytes(const std::vector<std::uint8_t>& bytes)
{
    // Any other length, shorter or longer, is refused before any byte is read, so the reads below,
    // the last at offset 40 to 43, stay in range.
    if (bytes.size() != kSize)
        return std::nullopt;
    WINDOWPLACEMENT wp;
    wp.length = Get(bytes, 0);
    wp.flags = Get(bytes, 4);
    wp.showCmd = Get(bytes, 8);
    wp.ptMinPosition = {GetInt(bytes, 12), GetInt(bytes, 16)};
    wp.ptMaxPosition = {GetInt(bytes, 20), GetInt(bytes, 24)};
    wp.rcNormalPosition = {GetInt(bytes, 28), GetInt(bytes, 32), GetInt(bytes, 36),
                           GetInt(bytes, 40)};
    return wp;
}

} // namespace platform

#include "platform/ui/control_codes.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <mutex>

namespace platform
{

namespace
{
// Guards workArea, which every maximise and fitting helper reads and SetScreenWorkArea replaces.
std::mutex workAreaMutex;
RECT workArea{0, 0, 1920, 1080};

// Sends the WM_SIZE of a state change whose rectangle stayed the same.
void SendSize(Window& window, UINT kind)
{
    const RECT r = window.GetWindowRect();
    // The size packs the width in the low word and the height in the high word: an 800 by 600
    // window gives 800 | 600 << 16.
    window.WindowProc(WM_SIZE, kind,
                      static_cast<LPARAM>(MAKEWPARAM(static_cast<unsigned>(r.Width()),
                                                     static_cast<unsigned>(r.Height()))));
}

void Minimise(Window& window)
{
    // Minimising a minimised window does nothing, so a second call cannot overwrite the remembered
    // maximised state.
    if (window.IsIconic())
        return;
    // Records whether the window was maximised so that Restore can go back to that state; the
    // window keeps its rectangle while minimised.
    window.SetRestoresToMaximized(window.IsZoomed());
    window.ModifyStyle(WS_MAXIMIZE, WS_MINIMIZE);
    SendSize(window, SIZE_MINIMIZED);
}

void Maximise(Window& window)
{
    if (window.IsZoomed())
        return;
    // The normal rectangle is read before the move and put back after it, so that whatever the
    // move does to it, a later Restore returns to the rectangle the window had before maximising.
    const RECT normal = window.NormalRect();
    window.ModifyStyle(WS_MINIMIZE, WS_MAXIMIZE);
    window.SetRestoresToMaximized(false);
    window.MoveWindow(GetScreenWorkArea());
    window.SetNormalRect(normal);
    SendSize(window, SIZE_MAXIMIZED);
}

void Restore(Window& window)
{
    // A window minimised from the maximised state goes back to maximised without moving, since
    // minimising left its rectangle at the work area.
    if (window.IsIconic() && window.RestoresToMaximized())
    {
        window.ModifyStyle(WS_MINIMIZE, WS_MAXIMIZE);
        window.SetRestoresToMaximized(false);
        SendSize(window, SIZE_MAXIMIZED);
        return;
    }
    // A window already in the normal state is left alone and gets no WM_SIZE.
    if (!window.IsIconic() && !window.IsZoomed())
        return;
    const RECT normal = window.NormalRect();
    window.ModifyStyle(WS_MINIMIZE | WS_MAXIMIZE, 0);
    window.SetRestoresToMaximized(false);
    window.MoveWindow(normal);
    SendSize(window, SIZE_RESTORED);
}
} // namespace

RECT GetScreenWorkArea()
{
    std::lock_guard lock(workAreaMutex);
    return workArea;
}

void SetScreenWorkArea(const RECT& area)
{
    std::lock_guard lock(workAreaMutex);
    workArea = area;
}

RECT FitIntoWorkArea(const RECT& rect)
{
    // Shrinks first, then clamps the corner so the shrunk size fits: with a 1920 by 1080 area,
    // 2000,100,2800,700 keeps width 800, its left is clamped to 1120, and the result is
    // 1120,100,1920,700.
    const RECT area = GetScreenWorkArea();
    const int width = std::min(rect.Width(), area.Width());
    const int height = std::min(rect.Height(), area.Height());
    const int left = std::clamp(rect.left, area.left, area.right - width);
    const int top = std::clamp(rect.top, area.top, area.bottom - height);
    return RECT{left, top, left + width, top + height};
}

RECT CentredInWorkArea(int width, int height)
{
    const RECT area = GetScreenWorkArea();
    // With a 1920 by 1080 area at the origin, 800 by 600 starts at 560,240; an odd amount of spare
    // space puts the extra pixel right and below.
    width = std::min(width, area.Width());
    height = std::min(height, area.Height());
    const int left = area.left + (area.Width() - width) / 2;
    const int top = area.top + (area.Height() - height) / 2;
    return RECT{left, top, left + width, top + height};
}

bool ShowWindow(HWND hwnd, UINT showCommand)
{
    // A handle with no Window returns false and changes nothing.
    Window* window = FromHandle(hwnd);
    if (!window)
        return false;
    const bool wasVisible = window->IsWindowVisible();
    switch (showCommand)
    {
    // Hiding changes no state and skips the show at the end.
    case SW_HIDE:
        window->ShowWindow(false);
        return wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        Minimise(*window);
        break;
    case SW_SHOWMAXIMIZED:
        Maximise(*window);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        Restore(*window);
        break;
    // SW_SHOW and SW_SHOWNOACTIVATE land here and only show the window; SW_MAXIMIZE has
    // SW_SHOWMAXIMIZED's value and so maximises.
    default:
        break;
    }
    // A window not yet created is not shown, though its state above has already changed.
    if (window->IsCreated())
        window->ShowWindow(true);
    return wasVisible;
}

bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT& placement)
{
    const Window* window = FromHandle(hwnd);
    if (!window)
        return false;
    placement = WINDOWPLACEMENT{};
    placement.length = static_cast<std::uint32_t>(WINDOWPLACEMENT::kSize);
    // A minimised window reports flag 2 only when it will restore to maximised, a maximised one
    // always does, and a normal one has flags 0 and reports SW_HIDE when it is not visible.
    if (window->IsIconic())
    {
        placement.showCmd = SW_SHOWMINIMIZED;
        placement.flags = window->RestoresToMaximized() ? WPF_RESTORETOMAXIMIZED : 0;
    }
    else if (window->IsZoomed())
    {
        placement.showCmd = SW_SHOWMAXIMIZED;
        placement.flags = WPF_RESTORETOMAXIMIZED;
    }
    else
    {
        placement.showCmd = window->IsWindowVisible() ? SW_SHOWNORMAL : SW_HIDE;
    }
    placement.ptMinPosition = POINT{-1, -1};
    placement.ptMaxPosition = POINT{-1, -1};
    placement.rcNormalPosition = window->NormalRect();
    return true;
}

bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT& placement)
{
    Window* window = FromHandle(hwnd);
    if (!window)
        return false;
    // Only a window in the normal state moves now; a minimised or maximised one keeps its
    // rectangle and gets the new normal rectangle on its next Restore.
    if (!window->IsIconic() && !window->IsZoomed())
        window->MoveWindow(placement.rcNormalPosition);
    window->SetNormalRect(placement.rcNormalPosition);
    switch (placement.showCmd)
    {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        ShowWindow(hwnd, SW_SHOWMINIMIZED);
        // Set after minimising, because Minimise overwrites the flag with the current maximised
        // state; this way the record's flag wins.
        window->SetRestoresToMaximized((placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
        break;
    case SW_SHOWMAXIMIZED:
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
        break;
    case SW_HIDE:
        window->ShowWindow(false);
        break;
    // Any other command, SW_SHOWNORMAL, SW_RESTORE or an unknown value, restores the window to its
    // normal rectangle and shows it.
    default:
        ShowWindow(hwnd, SW_SHOWNORMAL);
        break;
    }
    return true;
}

} // namespace platform
