// The program's dialog templates as the dialogs are made from them.
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/header_ctrl.h"
#include "platform/ui/list_view.h"
#include "platform/ui/notify.h"
#include "res/brindle_resources.h"
#include "res/resource.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

// Looks up the dialog's template and returns the first control entry with a matching id. It
// returns nullptr when the dialog is not found or has no such control. The pointer points into the
// template's own control list.
const ControlTemplate* FindControl(UINT dialogId, int controlId)
{
    const DialogTemplate* found = FindDialogTemplate(dialogId);
    if (!found)
        return nullptr;
    for (const ControlTemplate& control : found->controls)
    {
        if (control.id == controlId)
            return &control;
    }
    return nullptr;
}

// Both grids allow one selected row and have headers that are not buttons:
// a click on a column header never sorts them.
TEST(ProgramTemplates, GridsAreSingleSelectionWithPlainHeaders)
{
    // Loaded first so that both the template lookup and CreateFromTemplate below find the
    // program's dialogs.
    LoadBrindleResources();
    struct Case
    {
        UINT dialogId;
        int controlId;
        DWORD style;
    };
    const Case cases[] = {
        {IDD_BRINDLE_DIALOG, IDC_QUOTE_GRID, LVS_REPORT | LVS_SINGLESEL | LVS_NOSORTHEADER},
        {IDD_FOLIO_EDIT, IDC_ROW_GRID,
         LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS | LVS_NOSORTHEADER},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.controlId);
        const ControlTemplate* control = FindControl(c.dialogId, c.controlId);
        ASSERT_NE(control, nullptr);
        // The mask test demands every listed bit but allows extra ones, so each case lists only
        // the bits it depends on, for example LVS_EDITLABELS for the folio grid.
        EXPECT_EQ(control->style & c.style, c.style);

        // The template bits alone are not enough: a real dialog is created so the live list and
        // its header are checked too.
        CDialogEx dialog(c.dialogId);
        ASSERT_TRUE(dialog.CreateFromTemplate());
        auto* list = dynamic_cast<CListCtrl*>(dialog.GetDlgItem(c.controlId));
        ASSERT_NE(list, nullptr);
        // A header without HDS_BUTTONS treats a click as a plain click, not a button press.
        EXPECT_EQ(list->GetHeaderCtrl()->GetStyle() & HDS_BUTTONS, 0u);
        list->InsertColumn(0, u"Symbol");
        list->InsertItem(0, u"IBM");
        list->InsertItem(1, u"MSFT");
        // Row 0 is selected, then row 1. With single selection the second call replaces the first,
        // which leaves a count of 1, and the search from -1 finds row 1.
        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(list->GetSelectedCount(), 1u);
        EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 1);
        // Destroyed on every pass so that the next case builds its own dialog from scratch.
        dialog.Destroy();
    }
}

} // namespace
