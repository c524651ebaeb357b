/*
 * Forks Xvfb with -displayfd pointing at a pipe and reads the display number from that pipe.
 * display stays empty if the binary is missing, pipe or fork fails, or the pipe closes before a
 * newline arrives. The destructor sends SIGTERM and reaps the server.
 */
#include "support/xvfb_server.h"

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support
{

XvfbServer::XvfbServer(int width, int height)
{
    constexpr const char* kXvfb = "/usr/bin/Xvfb";
    if (!std::filesystem::exists(kXvfb))
        return;
    int ready[2];
    if (pipe(ready) != 0)
        return;
    // The child still holds this descriptor number after fork, and Xvfb prints its display to it.
    const std::string fd = std::to_string(ready[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid = fork();
    if (pid == 0)
    {
        close(ready[0]);
        execl(kXvfb, "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
              screen.c_str(), static_cast<char*>(nullptr));
        // Reached only if exec failed; the child's exit closes the write end, so the parent reads
        // end of file.
        _exit(127);
    }
    // The parent drops its own write end, otherwise read would never see end of file.
    close(ready[1]);
    // The display number and a newline, once the server accepts clients; an
    // end of file when it failed.
    std::string number;
    char c = 0;
    while (pid > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
        number.push_back(c);
    close(ready[0]);
    if (c == '\n' && !number.empty())
        display = ":" + number;
}

XvfbServer::~XvfbServer()
{
    if (pid > 0)
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace testing_support
