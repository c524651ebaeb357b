// The main dialog as the command line drives it: the same dialog, which in
// addition tells a watcher about each reply around its own handling of it,
// and runs a task once it has opened (inside its modal loop).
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
        // Around the dialog's handling of a finished request.
        virtual void BeforeReply(const HttpRequest& request) = 0;
        virtual void AfterReply(const HttpRequest& request) = 0;
        // A request that ended without any status line: the dialog drops
        // it without a word.
        virtual void NoStatus(const HttpRequest& request) = 0;
    };

    // The dialog keeps its replies in the data folder's history and watches
    // the market state.
    CDrivenBrindleDlg(DataStore& dataStore, AppSettings& appSettings, Watcher* replyWatcher,
                      std::function<void()> opened);
    ~CDrivenBrindleDlg() override;

    bool OnInitDialog() override;
    void OnResponseHeaders(HttpRequest& request) override;
    void OnRequestFinished(HttpRequest& request) override;

    // Clicks one of the dialog's buttons as the user does.
    void Click(int buttonId);

private:
    Watcher* watcher;
    std::function<void()> onOpened;
    std::unique_ptr<history::HistoryStore> historyFile;
};
