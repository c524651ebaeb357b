// The main dialog as the command line drives it: the same dialog, which in
// addition tells a watcher what its allowance waits show, and runs a task
// once it has opened (inside its modal loop).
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
        // The status text of a wait for a service's allowance, each time
        // it changes; empty when the wait is over.
        virtual void AllowanceWait(std::u16string_view shown) = 0;
    };

    CDrivenBrindleDlg(DataStore& dataStore, AppSettings& appSettings, Watcher* replyWatcher,
                      std::function<void()> opened);

    bool OnInitDialog() override;
    void OnAllowanceWait(std::u16string_view shown) override;

    // Clicks one of the dialog's buttons as the user does.
    void Click(int buttonId);

private:
    Watcher* watcher;
    std::function<void()> onOpened;
};
