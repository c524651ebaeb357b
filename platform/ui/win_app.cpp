/*
 * Keeps the most recently constructed CWinApp as the process's application object and forwards
 * each profile read and write to the application profile. SetRegistryKey builds a registry-style
 * root from the key word and the profile name, and opens a ProfileStore at its default path as
 * that profile. ProgramBaseName finds the program's name from the running executable's path.
 */
#include "platform/ui/win_app.h"

#include "platform/text/code_page.h"

#include <filesystem>

namespace platform
{

namespace
{
CWinApp* currentApp = nullptr;
}

CWinApp::CWinApp()
{
    // Each construction replaces the current application. An earlier object stays alive, but
    // AfxGetApp stops returning it.
    currentApp = this;
}

CWinApp::~CWinApp()
{
    // The pointer is cleared only while this object is still current, so destroying an older,
    // replaced application leaves the newer one in place.
    if (currentApp == this)
        currentApp = nullptr;
}

CWinApp* AfxGetApp()
{
    return currentApp;
}

std::optional<std::vector<std::uint8_t>> CWinApp::GetProfileBinary(std::u16string_view section,
                                                                   std::u16string_view name)
{
    return AppProfile().GetProfileBinary(section, name);
}

bool CWinApp::WriteProfileBinary(std::u16string_view section, std::u16string_view name,
                                 const std::vector<std::uint8_t>& value)
{
    return AppProfile().WriteProfileBinary(section, name, value);
}

void CWinApp::SetRegistryKey(std::u16string_view keyWord)
{
    // This uses profileName as it is at call time, so SetProfileName must come first. For example,
    // key word "Tools" with profile "viewer" gives HKEY_CURRENT_USER\Software\Tools\viewer.
    const std::u16string root =
        u"HKEY_CURRENT_USER\\Software\\" + std::u16string(keyWord) + u"\\" + profileName;
    SetAppProfile(
        std::make_unique<ProfileStore>(ProfileStore::DefaultPath(keyWord, profileName), root));
}

int CWinApp::GetProfileInt(std::u16string_view section, std::u16string_view name, int defaultValue)
{
    return AppProfile().GetProfileInt(section, name, defaultValue);
}

std::u16string CWinApp::GetProfileString(std::u16string_view section, std::u16string_view name,
                                         std::u16string_view defaultValue)
{
    return AppProfile().GetProfileString(section, name, defaultValue);
}

bool CWinApp::WriteProfileInt(std::u16string_view section, std::u16string_view name, int value)
{
    return AppProfile().WriteProfileInt(section, name, value);
}

bool CWinApp::WriteProfileString(std::u16string_view section, std::u16string_view name,
                                 std::u16string_view value)
{
    return AppProfile().WriteProfileString(section, name, value);
}

std::u16string ProgramBaseName(std::u16string_view fallback)
{
    std::error_code error;
    // On Linux this link names the running executable. Any error, such as a missing /proc, yields
    // the fallback.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::u16string(fallback);
    // stem() drops the directory and the last extension: "/usr/bin/viewer.bin" gives "viewer". A
    // path that fails UTF-8 conversion also gives the fallback.
    return Utf8ToUtf16(exe.stem().string()).value_or(std::u16string(fallback));
}

} // namespace platform
