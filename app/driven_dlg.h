// The main dialog as the command line drives it: the same dialog, which in
// addition tells a watcher about each reply around its own handling of it,
// and runs a task once it has opened (inside its modal loop).
#pragma once

#include "mainwnd/brindle_dlg.h"

#include <functional>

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

    CDrivenBrindleDlg(DataStore& dataStore, AppSettings& appSettings, Watcher* replyWatcher,
                      std::function<void()> opened);

    bool OnInitDialog() override;
    void OnResponseHeaders(HttpRequest& request) override;
    void OnRequestFinished(HttpRequest& request) override;

    // Clicks one of the dialog's buttons as the user does.
    void Click(int buttonId);

private:
    Watcher* watcher;
    std::function<void()> onOpened;
};
