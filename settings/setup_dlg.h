// The Setup dialog (template 134): the API keys of both quote services, the
// error display, time-out, pacing and start-up options, and the three
// symbols of the index header, and the colours of rises and falls. "OK" checks the two numbers,
// takes every control into the settings in memory and writes them to the settings store; "Cancel",
// Escape and the close box change nothing.
//
// The keys are plain edits and are never put into a message or a log.
#pragma once

#include "platform/ui/dialog.h"
#include "settings/app_settings.h"

#include <array>
#include <string>

namespace platform
{
class ProfileStore;
}

class CSetUp : public platform::CDialogEx
{
public:
    CSetUp(AppSettings& appSettings, platform::ProfileStore& settingsStore,
           platform::HWND ownerWindow = {});

    // The control that has the focus when the dialog opens (the first one
    // in tab order unless this is called before).
    void FocusOnOpen(int id);

    // Load: the settings into the dialog's fields and its controls. Save:
    // the controls read and checked into the fields, then into the settings
    // (keys trimmed, symbols upper-cased); false, with the settings unchanged, when a
    // number was refused.
    bool ExchangeSettings(bool save);

    bool OnInitDialog() override;
    void DoDataExchange(platform::CDataExchange& dx) override;
    void OnOK() override;

private:
    // Writes what the dialog edits to the "Settings" section, in the order
    // the program always has.
    void WriteSettings() const;

    AppSettings& settings;
    platform::ProfileStore& store;

    std::u16string fhApiKey;
    std::u16string avApiKey;
    int showErrors = 0;
    int tickersOnStart = 0;
    int avWaitSecs = 0;
    int avPacingMs = 0;
    int avShowDetail = 0;
    int keepRecent = 0;
    int topSource = 0;
    int colours = 0;
    std::array<std::u16string, 3> topSymbols;
    int fhPerMinute = 0;
    int avPerDay = 0;
    int staleMinutes = 0;
    int autoRefreshMins = 0;
    int focusOnOpen = 0;
};
