// The main dialog as the command line drives it: the same dialog, which in
// addition tells a watcher what its allowance waits show, and runs a task
// once it has opened (inside its modal loop).
#pragma once

#include "mainwnd/brindle_dlg.h"

#include <functional>
#include <memory>
#include <string_view>

namespace history
{
class HistoryStore;
}

// The quote history's file in the data folder.
inline constexpr std::string_view kHistoryFileName = "history.sqlite";

class CDrivenBrindleDlg : public CBrindleDlg
{
public:
    class Watcher
    {
    public:
        virtual ~Watcher() = default;
        // The status text of a wait for a service's allowance, each time
        // it changes; empty when the wait is over.
        virtual void AllowanceWait(std::u16string_view shown) = 0;
    };

    // The dialog keeps its replies in the data folder's history and watches
    // the market state.
    CDrivenBrindleDlg(DataStore& dataStore, AppSettings& appSettings, Watcher* replyWatcher,
                      std::function<void()> opened);
    ~CDrivenBrindleDlg() override;

    bool OnInitDialog() override;
    void OnAllowanceWait(std::u16string_view shown) override;

    // Clicks one of the dialog's buttons as the user does.
    void Click(int buttonId);

private:
    Watcher* watcher;
    std::function<void()> onOpened;
    std::unique_ptr<history::HistoryStore> historyFile;
};
