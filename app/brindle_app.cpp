#include "app/brindle_app.h"

#include "app/chart_run.h"
#include "app/console.h"
#include "app/demo.h"
#include "app/driven_dlg.h"
#include "app/first_start.h"
#include "app/history_print.h"
#include "app/scripted_run.h"
#include "platform/inet/internet.h"
#include "platform/process/single_instance.h"
#include "platform/profile/profile_store.h"
#include "platform/ui/desktop.h"
#include "platform/ui/message_box.h"
#include "res/resource.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

CBrindleApp theApp;

CBrindleApp::CBrindleApp()
{
    platform::SetAppTitle(std::u16string(kMainWindowCaption));
    platform::inet::SetDefaultUserAgent("Brindle/" + std::string(ProgramVersion()));
}

std::string_view ProgramVersion()
{
    return BRINDLE_VERSION;
}

void CBrindleApp::LoadSettings()
{
    settings = ReadAppSettings(platform::AppProfile());
}

bool CBrindleApp::InitInstance()
{
    // A run from the command line and the demo keep to files of their own:
    // they neither hand over to the copy on the screen nor keep it out.
    const bool scripted = options.Scripted() || options.Charting();
    if (!scripted && !options.demo)
    {
        // The lock lives until the process ends, as a mutex handle never closed.
        static std::unique_ptr<platform::InstanceLock> instanceLock;
        instanceLock = std::make_unique<platform::InstanceLock>(kInstanceMutexName);
        if (!instanceLock->Acquired())
        {
            platform::RaiseWindowByCaption(kMainWindowCaption);
            return false;
        }
    }
    if (!startupNote.empty())
        std::fputs(startupNote.c_str(), stderr);

    SetProfileName(platform::ProgramBaseName(kMainWindowCaption));
    SetRegistryKey(kRegistryKeyWord);
    // Told before anything is written: the demo writes settings of its own,
    // and closing the window writes its placement.
    const bool firstSteps = OffersFirstSteps(options, onScreen, platform::AppProfile(), ".");
    if (options.demo)
        DemoEnvironment::WriteSettings(platform::AppProfile());
    LoadSettings();

    if (options.Charting())
    {
        exitCode = RunChart(options, settings);
        return false;
    }
    if (!options.history.empty())
    {
        const HistoryPrint print = PrintHistory(std::filesystem::current_path() / kHistoryFileName,
                                                options.history, options.print);
        for (const std::string& message : print.messages)
            SayToUser(message);
        std::fwrite(print.output.data(), 1, print.output.size(), stdout);
        exitCode = std::fflush(stdout) == 0 ? print.exitCode : kExitFailed;
        return false;
    }
    if (scripted)
    {
        exitCode = RunScripted(options, dataStore, settings);
        return false;
    }
    {
        // The demo shows the program at work at once: quotes are asked for
        // as soon as the window is open. A new user is offered the way to
        // a key and symbols over the open window.
        CDrivenBrindleDlg dialog(
            dataStore, settings, nullptr,
            options.demo ? std::function<void()>([&dialog] { dialog.Click(IDC_PRICE_REFRESH); })
            : firstSteps ? std::function<void()>([&dialog] { dialog.OfferFirstSteps(); })
                         : std::function<void()>());
        mainWindow = &dialog;
        dialog.DoModal();
        mainWindow = nullptr;
        if (dialog.SymbolDataSaveFailed())
            exitCode = kExitNotSaved;
    }
    return false;
}
