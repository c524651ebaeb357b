/*
 * Adds two hooks to the main dialog. A watcher hears of each finished request just before and just
 * after the base dialog handles it, and of headers that came without a status. A callback is
 * posted once the dialog has initialised.
 */
#include "app/driven_dlg.h"

#include "mainwnd/history/history_store.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_task.h"

#include <filesystem>

CDrivenBrindleDlg::CDrivenBrindleDlg(DataStore& dataStore, AppSettings& appSettings,
                                     Watcher* replyWatcher, std::function<void()> opened)
    : CBrindleDlg(dataStore, appSettings), watcher(replyWatcher), onOpened(std::move(opened))
{
    WatchMarket(true);
}

CDrivenBrindleDlg::~CDrivenBrindleDlg()
{
    // The window goes before the history it keeps replies in.
    Destroy();
}

bool CDrivenBrindleDlg::OnInitDialog()
{
    // The data folder is the working directory once the dialog opens.
    historyFile =
        std::make_unique<history::HistoryStore>(std::filesystem::current_path() / kHistoryFileName);
    // Attached before the base initialisation, so the history exists while that runs.
    SetHistory(historyFile.get());
    const bool focusSet = CBrindleDlg::OnInitDialog();
    // Posted rather than called, so it runs from the message loop after initialisation has
    // returned.
    if (onOpened)
        platform::PostTask(onOpened);
    return focusSet;
}

void CDrivenBrindleDlg::OnResponseHeaders(HttpRequest& request)
{
    if (watcher && request.statusCode == 0)
        watcher->NoStatus(request);
    CBrindleDlg::OnResponseHeaders(request);
}

void CDrivenBrindleDlg::OnRequestFinished(HttpRequest& request)
{
    if (watcher)
        watcher->BeforeReply(request);
    CBrindleDlg::OnRequestFinished(request);
    if (watcher)
        watcher->AfterReply(request);
}

void CDrivenBrindleDlg::Click(int buttonId)
{
    // An id with no such button does nothing.
    if (platform::CButton* button = GetControl<platform::CButton>(buttonId))
        button->Click();
}
