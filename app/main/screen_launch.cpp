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

#ifndef BRINDLE_SCREEN_BUILD_DIR
#define BRINDLE_SCREEN_BUILD_DIR "../libexec/brindle"
#endif

// The Qt build, found from this program's own file (never a folder fixed at
// build time): installed, BRINDLE_SCREEN_BUILD_DIR from the folder of this
// program (<prefix>/bin/brindle -> <prefix>/libexec/brindle/brindle, under
// any prefix); in the build tree, qt/brindle beside it. Same file name, so
// that it names its settings as this program does.
std::vector<fs::path> ScreenBuilds()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const fs::path folder = self.parent_path();
    return {(folder / BRINDLE_SCREEN_BUILD_DIR / self.filename()).lexically_normal(),
            folder / "qt" / self.filename()};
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
