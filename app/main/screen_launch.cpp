// The windows on screen belong to the Qt build of the program, a program of
// its own beside this one: this build never loads Qt, so that the runs
// without a screen (scripts, the headless backend) start quickly.
#include "app/main/screen.h"

#include "platform/ui/desktop.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// The Qt build: in the build tree qt/brindle beside this program; installed,
// libexec/brindle/brindle beside bin/. Same file name, so that it names
// its settings as this program does.
std::vector<fs::path> ScreenBuilds()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return {self.parent_path() / "qt" / self.filename(),
            self.parent_path().parent_path() / "libexec" / "brindle" / self.filename()};
}

} // namespace

std::shared_ptr<void> OpenScreen(char** argv, std::string& whyNot)
{
    if (!platform::DisplayAvailable())
    {
        whyNot = "no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set)";
        return nullptr;
    }
    whyNot = "the screen build of the program is missing";
    for (const fs::path& build : ScreenBuilds())
    {
        if (::access(build.c_str(), X_OK) != 0)
            continue;
        ::execv(build.c_str(), argv); // returns only when it failed
        whyNot = "cannot start " + build.string() + ": " + std::strerror(errno);
        break;
    }
    return nullptr;
}
