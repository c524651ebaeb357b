#include "app/driven_dlg.h"

#include "platform/ui/button.h"
#include "platform/ui/ui_task.h"

CDrivenBrindleDlg::CDrivenBrindleDlg(DataStore& dataStore, AppSettings& appSettings,
                                     Watcher* replyWatcher, std::function<void()> opened)
    : CBrindleDlg(dataStore, appSettings), watcher(replyWatcher), onOpened(std::move(opened))
{
}

bool CDrivenBrindleDlg::OnInitDialog()
{
    const bool focusSet = CBrindleDlg::OnInitDialog();
    if (onOpened)
        platform::PostTask(onOpened);
    return focusSet;
}

void CDrivenBrindleDlg::OnAllowanceWait(std::u16string_view shown)
{
    if (watcher)
        watcher->AllowanceWait(shown);
}

void CDrivenBrindleDlg::Click(int buttonId)
{
    if (platform::CButton* button = GetControl<platform::CButton>(buttonId))
        button->Click();
}
