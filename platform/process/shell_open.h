// Opening a file with the desktop's default program.
#pragma once

#include <string>

namespace platform
{

// Whether the desktop's opener could be started, and if not, why.
struct [[nodiscard]] ShellOpenResult
{
    int error = 0; // the system's error number when xdg-open could not start

    explicit operator bool() const { return error == 0; }
    // "cannot start xdg-open for Brindle.chm: No such file or directory"
    std::string Describe(const std::string& path) const;
};

// Starts `xdg-open path` and returns at once: the desktop may take seconds
// to start a program, and the user-interface thread must not wait for it.
// The finished child is reaped in the background, so none is left behind.
ShellOpenResult ShellOpen(const std::string& path);

// ShellOpen for callers that show no message: an opener that cannot start
// is told on standard error, after the program's name.
void OpenOrTellOnStandardError(const std::string& path);

} // namespace platform
