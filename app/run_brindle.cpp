#include "app/brindle_app.h"

#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <string>
#include <string_view>
#include <thread>

namespace
{

constexpr const char* kUsage =
    "usage: brindle [--headless] [--help] [--version]\n"
    "  --headless  run without a screen; SIGINT or SIGTERM closes the main window\n"
    "  --help      print this text and exit\n"
    "  --version   print the program's version and exit\n";

// Receives the termination signals on the user-interface thread and closes
// the main window, so that a headless run ends the way a user closes the
// window (saving what the close saves).
class SignalWindow final : public platform::Window
{
public:
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override
    {
        if (message != kSignalMessage)
            return Window::WindowProc(message, wParam, lParam);
        if (!theApp.mainWindow)
            std::_Exit(0); // nothing open yet: nothing to save either
        platform::PostMessage(theApp.mainWindow->Handle(), platform::WM_CLOSE, 0, 0);
        return 0;
    }

    static constexpr platform::UINT kSignalMessage = platform::WM_APP + 1;
};

// SIGINT, SIGTERM and SIGHUP are blocked in this thread before any other
// thread starts (the screen backend starts some), so that every thread
// inherits the mask and only the watcher below ever takes them.
sigset_t BlockTerminationSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// Takes the blocked signals on a watcher thread and hands them to the
// signal window.
void StartSignalWatcher(const sigset_t& signals, platform::HWND target)
{
    std::thread(
        [signals, target]
        {
            for (;;)
            {
                int signal = 0;
                if (sigwait(&signals, &signal) == 0)
                    platform::PostMessage(target, SignalWindow::kSignalMessage, 0, 0);
            }
        })
        .detach();
}

} // namespace

int RunBrindle(int argc, char** argv, ScreenOpener openScreen)
{
    bool headless = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view argument = argv[i];
        if (argument == "--headless")
        {
            headless = true;
        }
        else if (argument == "--help")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        else if (argument == "--version")
        {
            std::printf("brindle %s\n", std::string(ProgramVersion()).c_str());
            return 0;
        }
        else
        {
            std::fprintf(stderr, "brindle: unknown option '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }

    const sigset_t signals = BlockTerminationSignals();
    std::shared_ptr<void> screen;
    if (!headless)
    {
        std::string whyNot = "this build has no screen backend";
        if (openScreen)
            screen = openScreen(whyNot);
        // Said only by the copy that runs: a second copy hands over silently.
        if (!screen)
            theApp.startupNote = "brindle: running headless: " + whyNot + "\n";
    }
    SignalWindow signalWindow;
    signalWindow.Create(platform::CreateParams{.parent = platform::HWND_MESSAGE});
    StartSignalWatcher(signals, signalWindow.Handle());
    theApp.InitInstance();
    return 0;
}
