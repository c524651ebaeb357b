// A private X server (Xvfb) for a test, ready for clients when the object
// is made: Xvfb names its display on a pipe once it accepts connections, so
// nothing waits a guessed time. Stopped when the object goes.
#pragma once

#include <string>
#include <sys/types.h>

namespace testing_support
{

class XvfbServer
{
public:
    // Empty `Display()` when Xvfb is not installed or did not start.
    explicit XvfbServer(int width = 1280, int height = 1024);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", the value for DISPLAY.
    const std::string& Display() const { return display; }

private:
    pid_t pid = -1;
    std::string display;
};

} // namespace testing_support
