/*
 * Keeps one process-wide desktop backend pointer, swapped atomically by SetDesktopWindows;
 * RaiseWindowByCaption asks that backend when one is set and otherwise searches only this
 * process's own windows.
 */
#include "platform/ui/desktop.h"

#include "platform/ui/window.h"

#include <atomic>
#include <cstdlib>

namespace platform
{

namespace
{
std::atomic<DesktopWindows*> desktopWindows{nullptr};

bool HasValue(const char* name)
{
    const char* value = std::getenv(name);
    // An empty value counts as unset.
    return value && *value;
}
} // namespace

void SetDesktopWindows(DesktopWindows* desktop)
{
    desktopWindows.store(desktop);
}

bool RaiseWindowByCaption(std::u16string_view caption)
{
    if (DesktopWindows* desktop = desktopWindows.load())
        return desktop->RaiseByCaption(caption);
    return static_cast<bool>(FindWindowByCaption(caption));
}

bool DisplayAvailable()
{
    return HasValue("QT_QPA_PLATFORM") || HasValue("DISPLAY") || HasValue("WAYLAND_DISPLAY");
}

} // namespace platform
