// In-cell editing in a dialog: how an editor opens (a click, F2, the
// owner), what ends it (Enter, Tab, Escape, the focus moving away) and what
// the grid and its parent hear of it.
#include "gridctrl/cell_editor_text.h"
#include "gridctrl/column_trait_edit.h"
#include "gridctrl/report_grid_groups.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace platform;

namespace
{

// kEditDialog names the template that RegisterEditDialog stores and EditDialog's constructor
// loads. kGrid and kAfter are control ids, and kAfter is the button that takes the focus when Tab
// leaves the grid.
constexpr UINT kEditDialog = 9302;
constexpr int kGrid = 1001;
constexpr int kAfter = 1002;

// Called by each SetUp before CreateFromTemplate. The list view is in report mode with label
// editing and single selection, the After button follows it, and IDOK is the default button that
// Enter would press if the key reached the dialog.
void RegisterEditDialog()
{
    DialogTemplate t{.id = kEditDialog, .caption = u"Edit", .width = 300, .height = 200};
    t.controls = {
        Control(kGrid, std::string(kListViewClass), u"", 4, 4, 260, 120,
                LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS | WS_BORDER | WS_TABSTOP | WS_VISIBLE),
        PushButton(kAfter, u"After", 4, 130, 40, 14),
        DefPushButton(IDOK, u"Close", 200, 130, 40, 14),
    };
    RegisterDialogTemplate(std::move(t));
}

// One LVN_ENDLABELEDIT as the dialog's handler saw it. Row and column stay -1 until they are
// filled from the notification.
struct EndSeen
{
    int row = -1;
    int column = -1;
    std::optional<std::u16string> text; // none: the notification had no text
    std::u16string cellThen;            // the cell as the parent found it
};

class EditDialog : public CDialogEx
{
public:
    EditDialog() : CDialogEx(kEditDialog)
    {
        BindControl(kGrid, grid);
        // Handles only the two label-edit notifications and returns false for any other code.
        OnNotifyFrom(kGrid,
                     [this](LPARAM lParam, LRESULT& answer)
                     {
                         auto& info = NotifyRecord<NMLVDISPINFO>(lParam);
                         if (info.hdr.code == LVN_BEGINLABELEDIT)
                         {
                             begins.push_back(info.item);
                             // A nonzero answer refuses the edit, so no editor opens.
                             answer = refuseBegin ? 1 : 0;
                             return true;
                         }
                         if (info.hdr.code != LVN_ENDLABELEDIT)
                             return false;
                         EndSeen seen{info.item.iItem, info.item.iSubItem};
                         if (info.item.mask & LVIF_TEXT)
                             seen.text = info.item.text;
                         // The cell is read while the notification is handled, so a test sees
                         // whether the grid stored the text before telling the parent.
                         seen.cellThen = grid.GetItemText(info.item.iItem, info.item.iSubItem);
                         ends.push_back(seen);
                         return true;
                     });
    }

    CReportGridGroups grid;
    std::vector<LVITEM> begins;
    std::vector<EndSeen> ends;
    bool refuseBegin = false;
};

class CellEditingTest : public ::testing::Test
{
protected:
    // Column 0 is hidden. Column 1 (Symbol) edits on the first click, column 2 (Share Price) is
    // right-aligned and edits only on a second click, and column 3 has no edit trait. The three
    // rows hold SYM0 to SYM2, 1.5 and plain, with item data 100 + row.
    void SetUp() override
    {
        RegisterEditDialog();
        ASSERT_TRUE(dialog.CreateFromTemplate());
        CReportGridGroups& grid = dialog.grid;
        grid.ModifyExtendedStyle(LVS_EX_FULLROWSELECT, 0);
        grid.AddHiddenFirstColumn();
        symbol = AddEditColumn(1, u"Symbol", 0, 30, true);
        price = AddEditColumn(2, u"Share Price ", 1, 30, false);
        grid.AddColumn(3, u"Plain", 0, 60, 3);
        for (int row = 0; row < 3; ++row)
        {
            grid.InsertItem(row, u"r");
            grid.SetItemData(row, 100 + row);
            grid.SetItemText(row, 1, u"SYM" + std::u16string(1, char16_t(u'0' + row)));
            grid.SetItemText(row, 2, u"1.5");
            grid.SetItemText(row, 3, u"plain");
        }
    }

    // The trait moves into the grid, and the returned pointer is kept so a test can still change
    // editable or maxChars afterwards.
    CColumnTraitEdit* AddEditColumn(int column, std::u16string_view title, int alignment,
                                    int maxChars, bool firstClick)
    {
        auto trait = std::make_unique<CColumnTraitEdit>();
        trait->editOnFirstClick = firstClick;
        trait->maxChars = maxChars;
        CColumnTraitEdit* kept = trait.get();
        dialog.grid.AddColumn(column, title, alignment, 80, column, std::move(trait));
        return kept;
    }

    POINT CellPoint(int row, int column) const
    {
        RECT cell;
        dialog.grid.GetSubItemRect(row, column, cell);
        // 20 pixels right and 5 down from the cell's corner lands inside the cell's text.
        return POINT{cell.left + 20, cell.top + 5};
    }

    // A press and a release go through the input path with the same modifiers, as a user's click
    // would.
    void Click(int row, int column, unsigned modifiers = 0)
    {
        const POINT at = CellPoint(row, column);
        DeliverInput(
            MSG{dialog.grid.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(at.x, at.y)},
            modifiers);
        DeliverInput(MSG{dialog.grid.Handle(), WM_LBUTTONUP, 0, MakePointParam(at.x, at.y)},
                     modifiers);
    }

    CCellEditorText* Editor() const
    {
        // Gives nullptr when no editor is open or when the open one is not a text editor.
        return dynamic_cast<CCellEditorText*>(dialog.grid.OpenEditor());
    }

    // The user replaces the editor's text.
    void TypeInEditor(std::u16string_view text)
    {
        // This assertion ends only the helper, and the calling test goes on.
        ASSERT_NE(Editor(), nullptr);
        TypeChars(text);
    }

    EditDialog dialog;
    CColumnTraitEdit* symbol = nullptr;
    CColumnTraitEdit* price = nullptr;
};

TEST_F(CellEditingTest, FirstClickOpensTheEditorOverTheCellWithAllTextSelected)
{
    Click(1, 1);
    CCellEditorText* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetParent(), dialog.grid.Handle());
    EXPECT_TRUE(editor->IsWindowVisible());
    EXPECT_EQ(GetFocus(), editor->Handle());
    EXPECT_EQ(editor->GetWindowText(), u"SYM1");
    // The whole of "SYM1", characters 0 to 4, is selected.
    EXPECT_EQ(editor->GetSel(), (std::pair{0, 4}));
    // The limit of 30 comes from the column's maxChars.
    EXPECT_EQ(editor->GetLimitText(), 30);
    EXPECT_EQ(editor->Row(), 1);
    EXPECT_EQ(editor->Column(), 1);
    // Over the cell's text area, one pixel less on the right for the grid
    // lines; a left-aligned column has a 4-pixel left margin.
    RECT cell;
    dialog.grid.GetSubItemRect(1, 1, cell, LVIR_LABEL);
    const RECT r = editor->GetWindowRect();
    EXPECT_EQ(r.right, cell.right - 1);
    EXPECT_EQ(r.top, cell.top);
    EXPECT_GE(r.bottom, cell.bottom);
    EXPECT_EQ(editor->GetLeftMargin(), 4);
    EXPECT_EQ(editor->GetAlignment(), ES_LEFT);
    EXPECT_TRUE(editor->GetStyle() & ES_AUTOHSCROLL);
    // The click also made the cell the focus cell of the focused row.
    EXPECT_EQ(dialog.grid.GetNextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_EQ(dialog.grid.FocusColumn(), 1);
    ASSERT_EQ(dialog.begins.size(), 1u);
    EXPECT_EQ(dialog.begins[0].iItem, 1);
    EXPECT_EQ(dialog.begins[0].iSubItem, 1);
    // lParam is the row's item data, 100 + 1.
    EXPECT_EQ(dialog.begins[0].lParam, 101);
}

TEST_F(CellEditingTest, WithoutFirstClickEditingTheSecondClickOnTheFocusCellEdits)
{
    // Column 2 lacks editOnFirstClick, so the first click only makes it the focus column.
    Click(0, 2);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(dialog.grid.FocusColumn(), 2);
    Click(0, 2);
    ASSERT_NE(Editor(), nullptr);
    // Right-aligned column: right-aligned text with a 7-pixel right margin.
    EXPECT_EQ(Editor()->GetAlignment(), ES_RIGHT);
    EXPECT_EQ(Editor()->GetRightMargin(), 7);
    EXPECT_EQ(Editor()->GetLeftMargin(), 0);
}

TEST_F(CellEditingTest, NoEditorForDoubleClickCtrlClickLockedOrPlainCells)
{
    const POINT at = CellPoint(0, 1);
    // Sent straight to the window procedure, bypassing the input path.
    dialog.grid.WindowProc(WM_LBUTTONDBLCLK, MK_LBUTTON, MakePointParam(at.x, at.y));
    EXPECT_EQ(Editor(), nullptr);
    Click(0, 1, MOD_CONTROL);
    EXPECT_EQ(Editor(), nullptr);
    Click(0, 1, MOD_SHIFT);
    EXPECT_EQ(Editor(), nullptr);
    // Column 3 has no edit trait, so even a second click opens nothing.
    Click(0, 3);
    Click(0, 3);
    EXPECT_EQ(Editor(), nullptr);
    symbol->editable = false;
    Click(0, 1);
    EXPECT_EQ(Editor(), nullptr);
    // With editable cleared, BeginCellEdit refuses and the parent is not asked.
    EXPECT_EQ(dialog.grid.BeginCellEdit(0, 1, POINT{-1, -1}), nullptr);
    EXPECT_TRUE(dialog.begins.empty());
}

// How the user ends an edit after typing, and what the cell and the parent
// get.
class CellEditEndTest : public CellEditingTest, public ::testing::WithParamInterface<const char*>
{
};

// Each way of leaving the editor runs as its own case, and only Escape cancels.
TEST_P(CellEditEndTest, AcceptedOrCancelledAsTheKeySays)
{
    const std::string way = GetParam();
    Click(2, 1);
    TypeInEditor(u"msft");
    EXPECT_EQ(Editor()->GetWindowText(), u"msft");
    const HWND editor = Editor()->Handle();
    // Every way but Escape accepts. The wheel case sends a high word of 0x10000 - 120, which is
    // -120 as a signed 16-bit value, one notch backward.
    bool accepted = true;
    if (way == "Enter")
        PressKey(VK_RETURN);
    else if (way == "Tab")
        PressKey(VK_TAB);
    else if (way == "Escape")
    {
        PressKey(VK_ESCAPE);
        accepted = false;
    }
    else if (way == "ClickElsewhere")
        dialog.GetControl<CButton>(kAfter)->Click();
    else if (way == "ClickOtherCell")
        Click(0, 3);
    else if (way == "Wheel")
        DeliverInput(MSG{editor, WM_MOUSEWHEEL, MAKEWPARAM(0, 0x10000 - 120), 0});
    // No key reached the dialog as its command.
    EXPECT_FALSE(dialog.IsEnded());
    ASSERT_EQ(dialog.ends.size(), 1u);
    EXPECT_EQ(dialog.ends[0].row, 2);
    EXPECT_EQ(dialog.ends[0].column, 1);
    if (accepted)
    {
        EXPECT_EQ(dialog.ends[0].text, u"msft");
        EXPECT_EQ(dialog.ends[0].cellThen, u"msft"); // the grid stored it first
        EXPECT_EQ(dialog.grid.GetItemText(2, 1), u"msft");
    }
    else
    {
        // A cancelled edit sends no text, and the cell keeps SYM2.
        EXPECT_EQ(dialog.ends[0].text, std::nullopt);
        EXPECT_EQ(dialog.grid.GetItemText(2, 1), u"SYM2");
    }
    EXPECT_EQ(dialog.grid.OpenEditor(), nullptr);
    // The editor closes through its own message and is gone after it.
    ASSERT_NE(FromHandle(editor), nullptr);
    // Right after the end the editor window still exists but is hidden. It is destroyed only once
    // the queued messages are pumped.
    EXPECT_FALSE(FromHandle(editor)->IsWindowVisible());
    PumpWaitingMessages();
    EXPECT_FALSE(IsWindow(editor));
    if (way == "Tab")
    {
        // Tab hands the focus to the next control, the After button.
        EXPECT_EQ(GetFocus(), dialog.GetDlgItem(kAfter)->Handle());
    }
    else if (way == "Enter" || way == "Escape")
    {
        // Enter and Escape give the focus back to the grid.
        EXPECT_EQ(GetFocus(), dialog.grid.Handle());
    }
}

INSTANTIATE_TEST_SUITE_P(Grid, CellEditEndTest,
                         ::testing::Values("Enter", "Tab", "Escape", "ClickElsewhere",
                                           "ClickOtherCell", "Wheel"));

TEST_F(CellEditingTest, EnterWithoutTypingSendsNoTextAndLeavesTheCell)
{
    // The cell is emptied first, so an unchanged empty text is what Enter ends with.
    dialog.grid.SetItemText(0, 1, u"");
    Click(0, 1);
    PressKey(VK_RETURN);
    ASSERT_EQ(dialog.ends.size(), 1u);
    EXPECT_EQ(dialog.ends[0].text, std::nullopt);
    // An empty cell takes typed text like any other.
    Click(0, 1);
    TypeInEditor(u"x");
    PressKey(VK_RETURN);
    ASSERT_EQ(dialog.ends.size(), 2u);
    EXPECT_EQ(dialog.ends[1].text, u"x");
    EXPECT_EQ(dialog.grid.GetItemText(0, 1), u"x");
}

TEST_F(CellEditingTest, TypingBeyondTheLimitIsRefused)
{
    // With maxChars at 5, the editor's limit cuts "ABCDEFGH" to its first five characters.
    symbol->maxChars = 5;
    Click(0, 1);
    TypeInEditor(u"ABCDEFGH");
    EXPECT_EQ(Editor()->GetWindowText(), u"ABCDE");
}

TEST_F(CellEditingTest, F2EditsTheFocusCellOfTheFocusedRow)
{
    Click(1, 3); // a plain column: focus cell only
    // The focus column can be set directly. F2 then edits row 1, column 2, whose text is 1.5.
    dialog.grid.SetFocusColumn(2);
    PressKey(VK_F2);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->Row(), 1);
    EXPECT_EQ(Editor()->Column(), 2);
    EXPECT_EQ(Editor()->GetWindowText(), u"1.5");
}

TEST_F(CellEditingTest, ParentRefusingTheBeginPreventsTheEditWithoutAnEnd)
{
    dialog.refuseBegin = true;
    Click(0, 1);
    EXPECT_EQ(Editor(), nullptr);
    // The parent was asked once, and pumping shows that no end arrives later.
    EXPECT_EQ(dialog.begins.size(), 1u);
    PumpWaitingMessages();
    EXPECT_TRUE(dialog.ends.empty());
    EXPECT_EQ(GetFocus(), dialog.grid.Handle());
}

TEST_F(CellEditingTest, AnotherEditEndsTheOpenOneAccepted)
{
    Click(0, 1);
    TypeInEditor(u"aa");
    // Opening another cell first ends the open edit as accepted, which stores "aa" in row 0,
    // column 1.
    ASSERT_NE(dialog.grid.BeginCellEdit(1, 2, POINT{-1, -1}), nullptr);
    ASSERT_EQ(dialog.ends.size(), 1u);
    EXPECT_EQ(dialog.grid.GetItemText(0, 1), u"aa");
    EXPECT_EQ(Editor()->Column(), 2);
}

TEST_F(CellEditingTest, OnlyTheGridsOwnEditorBeginsALabelEdit)
{
    // A begin notification that did not come from the grid's own editor gets 1, a refusal, and
    // never reaches the dialog's handler.
    NMLVDISPINFO info{.hdr = {.code = LVN_BEGINLABELEDIT}, .item = {.iItem = 0, .iSubItem = 1}};
    EXPECT_EQ(dialog.grid.NotifyParent(info.hdr), 1);
    EXPECT_TRUE(dialog.begins.empty());
}

TEST_F(CellEditingTest, DestroyingTheDialogWithAnOpenEditorIsClean)
{
    Click(0, 1);
    TypeInEditor(u"zz");
    // Destroying the dialog with the editor open, then pumping its queued close, leaves no editor
    // recorded.
    dialog.Destroy();
    PumpWaitingMessages();
    EXPECT_EQ(dialog.grid.OpenEditor(), nullptr);
}

// Image cells: a click on the image steps it through the column's images,
// and Space on the focus cell does the same from the keyboard.
TEST_F(CellEditingTest, ClickOnAnImageStepsIt)
{
    CReportGridGroups& grid = dialog.grid;
    auto trait = std::make_unique<CColumnTraitEdit>();
    trait->toggleImageOnClick = true;
    // Images 0 and 1 are editable. Image 2 is added with false, which locks the cell once that
    // image shows.
    trait->AddImageIndex(0, u"off");
    trait->AddImageIndex(1, u"on");
    trait->AddImageIndex(2, u"never", false);
    grid.AddColumn(4, u"Flag", 0, 60, 4, std::move(trait));
    grid.SetItem(LVITEM{.mask = LVIF_IMAGE, .iItem = 0, .iSubItem = 4, .iImage = 0});
    RECT image;
    ASSERT_TRUE(grid.GetSubItemRect(0, 4, image, LVIR_ICON));
    ASSERT_EQ(image.Width(), kSmallImageWidth);
    // Two pixels inside the image's corner, so the click lands on the image rather than on the
    // text.
    const LPARAM at = MakePointParam(image.left + 2, image.top + 2);
    grid.WindowProc(WM_LBUTTONDOWN, MK_LBUTTON, at);
    // One click steps image 0 to 1 and opens no editor.
    EXPECT_EQ(grid.GetItemImage(0, 4), 1);
    EXPECT_EQ(Editor(), nullptr);
    grid.SetFocusColumn(4);
    grid.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    SetFocus(grid.Handle());
    // Space on the focus cell of the focused row steps image 1 to 2.
    PressKey(VK_SPACE);
    EXPECT_EQ(grid.GetItemImage(0, 4), 2);
    // An image marked as not editable locks the cell.
    grid.WindowProc(WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(grid.GetItemImage(0, 4), 2);
}

} // namespace
