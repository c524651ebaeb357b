#include "app/brindle_app.h"
#include "app/console.h"
#include "app/data_folder.h"
#include "app/demo.h"

#include "platform/ui/active_window.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>
#include <string_view>
#include <thread>

namespace
{

// Receives the termination signals on the user-interface thread and closes
// the main window, so that a headless run ends the way a user closes the
// window (saving what the close saves).
class SignalWindow final : public platform::Window
{
public:
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override
    {
        if (message == kSignalMessage)
        {
            if (!theApp.mainWindow)
                std::_Exit(0); // nothing open yet: nothing to save either
            CloseWindows(0);
            return 0;
        }
        if (message == kCloseAgainMessage)
        {
            if (theApp.mainWindow)
                CloseWindows(wParam);
            return 0;
        }
        return Window::WindowProc(message, wParam, lParam);
    }

    static constexpr platform::UINT kSignalMessage = platform::WM_APP + 1;

private:
    // A dialog open over the main window (Setup, Portfolio Config, the
    // first-start offer) is closed first, as its close box would, so that
    // its modal loop returns; the main window is closed once. A few rounds
    // more catch a dialog that opened meanwhile (one whose task was queued
    // before the signal came).
    void CloseWindows(platform::WPARAM round)
    {
        const platform::HWND main = theApp.mainWindow->Handle();
        const platform::HWND active = platform::GetActiveWindow();
        if (active && active != main)
            platform::PostMessage(active, platform::WM_CLOSE, 0, 0);
        else if (!mainClosed)
        {
            mainClosed = true;
            platform::PostMessage(main, platform::WM_CLOSE, 0, 0);
        }
        if (round < kRounds)
            platform::PostMessage(Handle(), kCloseAgainMessage, round + 1, 0);
    }

    static constexpr platform::UINT kCloseAgainMessage = platform::WM_APP + 2;
    static constexpr platform::WPARAM kRounds = 16;
    bool mainClosed = false;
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
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
    if (!parsed.error.empty())
    {
        SayToUser(parsed.error);
        std::fputs(UsageText().c_str(), stderr);
        return kExitUsage;
    }
    CommandLine options = parsed.options;
    // The demo shows data at once: printed, it is refreshed first.
    if (options.demo && options.print != PrintFormat::None && options.refresh.empty())
        options.refresh = {RefreshKind::Quotes, RefreshKind::Index};
    if (options.help)
    {
        std::fputs(UsageText().c_str(), stdout);
        return kExitOk;
    }
    if (options.version)
    {
        std::printf("brindle %s\n", std::string(ProgramVersion()).c_str());
        return kExitOk;
    }

    // Blocked before any thread starts (the screen, the demo's services).
    const sigset_t signals = BlockTerminationSignals();
    // First, as opening it may start the screen build in place of this
    // process.
    std::shared_ptr<void> screen;
    if (options.Charting())
    {
        // A chart is drawn by the screen build, on Qt's offscreen platform:
        // no window opens, with or without a display.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::string whyNot;
        if (openScreen)
            screen = openScreen(argv, whyNot);
    }
    else if (!options.headless && !options.Scripted())
    {
        std::string whyNot = "this build has no screen backend";
        if (openScreen)
            screen = openScreen(argv, whyNot);
        // Said only by the copy that runs: a second copy hands over silently.
        if (!screen)
            theApp.startupNote = "brindle: running headless: " + whyNot + "\n";
    }

    std::unique_ptr<DemoEnvironment> demo;
    std::string folderError;
    if (options.demo)
    {
        try
        {
            demo = std::make_unique<DemoEnvironment>();
        }
        catch (const std::exception& error)
        {
            SayToUser(error.what());
            return kExitFailed;
        }
        EnterDataFolder(demo->Folder(), false, folderError);
    }
    else if (options.desktop)
        EnterDataFolder(DesktopDataFolder(), true, folderError);
    else if (options.dataDir)
        EnterDataFolder(*options.dataDir, false, folderError);
    if (!folderError.empty())
    {
        SayToUser(folderError);
        return kExitUsage;
    }

    SignalWindow signalWindow;
    signalWindow.Create(platform::CreateParams{.parent = platform::HWND_MESSAGE});
    StartSignalWatcher(signals, signalWindow.Handle());
    theApp.options = options;
    theApp.onScreen = screen != nullptr;
    theApp.InitInstance();
    return theApp.exitCode;
}
