#include "app/brindle_app.h"

#include "mainwnd/brindle_dlg.h"
#include "platform/inet/internet.h"
#include "platform/process/single_instance.h"
#include "platform/profile/profile_store.h"
#include "platform/ui/desktop.h"
#include "platform/ui/message_box.h"

#include <cstdio>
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
    // The lock lives until the process ends, as a mutex handle never closed.
    static std::unique_ptr<platform::InstanceLock> instanceLock;
    instanceLock = std::make_unique<platform::InstanceLock>(kInstanceMutexName);
    if (!instanceLock->Acquired())
    {
        platform::RaiseWindowByCaption(kMainWindowCaption);
        return false;
    }
    if (!startupNote.empty())
        std::fputs(startupNote.c_str(), stderr);

    SetProfileName(platform::ProgramBaseName(kMainWindowCaption));
    SetRegistryKey(kRegistryKeyWord);
    LoadSettings();

    {
        CBrindleDlg dialog(dataStore, settings);
        mainWindow = &dialog;
        dialog.DoModal();
        mainWindow = nullptr;
    }
    return false;
}
