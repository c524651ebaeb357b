/*
 * Finds and enters the folder that holds the data files. DesktopDataFolder only computes a path,
 * from XDG_DATA_HOME when it is absolute or else from the home folder. EnterDataFolder optionally
 * makes the folder chain with MakeFolders, checks that the path is a directory, then changes the
 * working directory into it, returning false with a message at the first step that fails.
 */
#include "app/data_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::filesystem::path HomeFolder()
{
    // An unset or empty HOME falls back to the password entry's home folder, and without that to
    // the root.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        return user->pw_dir;
    return "/";
}

// Makes every missing folder of `folder`, each with mode 0700.
bool MakeFolders(const std::filesystem::path& folder, std::string& error)
{
    std::filesystem::path built;
    for (const std::filesystem::path& part : folder)
    {
        built /= part;
        // The path is built one part at a time, so "/a/b" tries "/", "/a", then "/a/b"; each
        // existing folder is passed over and only a missing one is made.
        if (::mkdir(built.c_str(), 0700) == 0 || errno == EEXIST)
            continue;
        const int why = errno;
        struct stat info
        {
        };
        if (::stat(built.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue; // there already, whatever mkdir said (a read-only parent)
        error = "cannot make the folder '" + built.string() + "': " + std::strerror(why);
        return false;
    }
    return true;
}

} // namespace

std::filesystem::path DesktopDataFolder()
{
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        base = xdg;
    else
        base = HomeFolder() / ".local" / "share";
    return base / "Brindle";
}

bool EnterDataFolder(const std::filesystem::path& folder, bool create, std::string& error)
{
    if (create && !MakeFolders(folder, error))
        return false;
    struct stat info
    {
    };
    if (::stat(folder.c_str(), &info) != 0)
    {
        error = "no data folder '" + folder.string() + "': " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode))
    {
        error = "'" + folder.string() + "' is not a folder";
        return false;
    }
    if (::chdir(folder.c_str()) != 0)
    {
        error = "cannot enter the data folder '" + folder.string() + "': " + std::strerror(errno);
        return false;
    }
    return true;
}
