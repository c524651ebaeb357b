/*
 * Starts xdg-open on a path without waiting for it: posix_spawnp searches PATH and passes the
 * current environment, and a detached thread waits for the child so it leaves no zombie.
 */
#include "platform/process/shell_open.h"

#include <cerrno>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace platform
{

namespace
{

void Reap(pid_t pid)
{
    int status = 0;
    // waitpid is retried when a signal interrupts it; any other failure ends the wait.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}

} // namespace

std::string ShellOpenResult::Describe(const std::string& path) const
{
    if (error == 0)
        return {};
    return "cannot start xdg-open for " + path + ": " + std::system_category().message(error);
}

ShellOpenResult ShellOpen(const std::string& path)
{
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", path.c_str(), nullptr};
    // posix_spawnp reports a program that cannot be found or run.
    if (const int error = ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr,
                                         const_cast<char* const*>(argv), environ))
        return {error};
    try
    {
        std::thread(Reap, pid).detach();
    }
    catch (const std::system_error&)
    {
        Reap(pid); // no thread to wait with: wait here rather than leave a zombie
    }
    return {};
}

void OpenOrTellOnStandardError(const std::string& path)
{
    // Nothing is printed when the opener started. A program that starts and then fails to open the
    // file is not seen here, since ShellOpen returns at once.
    if (const ShellOpenResult opened = ShellOpen(path); !opened)
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name,
                     opened.Describe(path).c_str());
}

} // namespace platform
