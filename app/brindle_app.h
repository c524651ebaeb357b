// The application object: one copy of the program per machine, the settings
// location, the settings, and the main dialog run modally.
#pragma once

#include "app/command_line.h"
#include "datastore/data_store.h"
#include "platform/ui/win_app.h"
#include "settings/app_settings.h"

#include <memory>
#include <string>
#include <string_view>

class CBrindleApp : public platform::CWinApp
{
public:
    CBrindleApp();

    // Runs the whole life of the program; always false.
    bool InitInstance() override;

    // Fills `settings` from the settings store.
    void LoadSettings();

    DataStore dataStore;
    AppSettings settings;
    // Printed on standard error once this copy knows it is the only one.
    std::string startupNote;
    // What the command line asks of this run, and the exit code it ends with.
    CommandLine options;
    int exitCode = kExitOk;
    // The windows are on screen (not the headless backend).
    bool onScreen = false;
};

// The one application object.
extern CBrindleApp theApp;

inline constexpr std::string_view kInstanceMutexName = "Global\\Halvorn Brindle.EXE";
inline constexpr std::u16string_view kMainWindowCaption = u"Brindle";
inline constexpr std::u16string_view kRegistryKeyWord = u"Brindle";
// The program's name on the desktop: its window class and desktop entry.
inline constexpr std::string_view kProgramName = "brindle";

// The program's version, as the build names it ("1.0").
std::string_view ProgramVersion();

// Puts windows on screen for as long as the returned object lives; null when
// there is no screen to show them on (then `whyNot` says why). It may also
// start the program's screen build in place of this process, with `argv`.
using ScreenOpener = std::shared_ptr<void> (*)(char** argv, std::string& whyNot);

// The program's entry: picks the backend from the command line (the screen
// unless "--headless" is given or `openScreen` finds none) and runs the
// application object. Returns the process exit code.
int RunBrindle(int argc, char** argv, ScreenOpener openScreen = nullptr);
