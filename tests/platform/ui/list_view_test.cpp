/*
 * Tests the report-style list control, which sits in a parent window with columns A (50 px), B (60
 * px) and C (70 px). The tests drive it through direct `WindowProc` calls and through its own API.
 * The parent records every `WM_NOTIFY` code and can answer it through a test-set callback. That
 * callback lets tests refuse header drags, clamp widths, recolour cells or supply callback text.
 * Painting goes to a recording target, so tests can check each painted cell's text, colours,
 * rectangle and highlight.
 */
#include "platform/ui/list_view.h"

#include "platform/ui/gdi.h"
#include "platform/ui/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// A parent window whose notification handler a test sets.
class ParentWindow : public Window
{
public:
    // Every `WM_NOTIFY` code is recorded before the callback runs, so `codes` also lists
    // notifications the callback ignores. The callback's result is returned to the control, where
    // a nonzero value refuses a header track or reports that empty markup was supplied.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY)
        {
            NMHDR& hdr = NotifyRecord<NMHDR>(lParam);
            codes.push_back(hdr.code);
            if (onNotify)
                return onNotify(hdr);
            return 0;
        }
        return Window::WindowProc(message, wParam, lParam);
    }
    // Left empty, every notification is answered with 0.
    std::function<LRESULT(NMHDR&)> onNotify;
    std::vector<UINT> codes;
};

struct Painted
{
    std::u16string text;
    COLORREF text_colour;
    COLORREF back_colour;
    RECT rect;
    bool highlighted;
};

// Records every painted cell by (row, column).
class RecordingTarget : public PaintTarget
{
public:
    // A cell painted twice keeps only its last record in `cells`, while `order` keeps each paint
    // in sequence, repeats included.
    void Cell(const PaintedCell& cell) override
    {
        order.emplace_back(cell.row, cell.subItem);
        cells[{cell.row, cell.subItem}] = Painted{std::u16string(cell.text), cell.textColour,
                                                  cell.backColour, cell.rect, cell.highlighted};
    }
    void FocusRect(const RECT& rect) override { focusRects.push_back(rect); }
    void EmptyText(std::u16string_view text, const RECT&) override { empty = std::u16string(text); }
    // `std::map::at` throws for a cell that was never painted, which fails the test rather than
    // reading a default.
    const Painted& At(int row, int column) const { return cells.at({row, column}); }

    std::map<std::pair<int, int>, Painted> cells;
    std::vector<std::pair<int, int>> order;
    std::vector<RECT> focusRects;
    std::u16string empty;
};

// Packs client coordinates into the `LPARAM` form that mouse messages carry.
LPARAM Point(int x, int y)
{
    return MakePointParam(x, y);
}

class ListViewTest : public ::testing::Test
{
protected:
    // The list is 24 + 5 * 20 = 124 px high, which gives a 24 px header over exactly five visible
    // 20 px rows. This height sets the row numbers and scroll limits that the tests below expect.
    void SetUp() override
    {
        parent.Create(CreateParams{.rect = RECT{0, 0, 400, 300}});
        list.Create(CreateParams{.style = WS_CHILD | WS_VISIBLE | LVS_REPORT,
                                 .rect = RECT{0, 0, 300, 24 + 5 * 20},
                                 .parent = parent.Handle(),
                                 .id = 1000});
        // Columns A (50), B (60), C (70) with sub-item numbers 0, 1, 2.
        list.InsertColumn(0, u"A", LVCFMT_LEFT, 50);
        list.InsertColumn(1, u"B", LVCFMT_RIGHT, 60);
        list.InsertColumn(2, u"C", LVCFMT_LEFT, 70);
    }
    // Row texts end in the row's last decimal digit, so row 12 would read a2, b2, c2.
    void AddRows(int count)
    {
        for (int row = 0; row < count; ++row)
        {
            const std::u16string n = std::u16string(1, static_cast<char16_t>(u'0' + row % 10));
            list.InsertItem(row, u"a" + n);
            list.SetItemText(row, 1, u"b" + n);
            list.SetItemText(row, 2, u"c" + n);
        }
    }
    // Returns the row under the client point, or -1 when there is none. The hit sub-item is
    // written to `column` only when a pointer is given.
    int Hit(int x, int y, int* column = nullptr)
    {
        LVHITTESTINFO info{.pt = POINT{x, y}};
        const int row = list.SubItemHitTest(info);
        if (column)
            *column = info.iSubItem;
        return row;
    }

    ParentWindow parent;
    CListCtrl list;
};

// Inserting X at position 1 moves B's cells to sub-item 2 and leaves the new column empty. The
// display order is reset to identity.
TEST_F(ListViewTest, ColumnsKeepCellsAndOrderInStep)
{
    AddRows(2);
    list.InsertColumn(1, u"X", LVCFMT_LEFT, 10);
    EXPECT_EQ(list.GetColumnCount(), 4);
    EXPECT_EQ(list.GetItemText(0, 1), u"");
    EXPECT_EQ(list.GetItemText(0, 2), u"b0");
    EXPECT_EQ(list.GetColumnOrderArray(), (std::vector<int>{0, 1, 2, 3}));

    const std::vector<int> order{3, 0, 2, 1};
    ASSERT_TRUE(list.SetColumnOrderArray(order));
    // Deleting column 1 (X) drops it from the order {3, 0, 2, 1}, and the higher indices shift
    // down by one: 3→2, 0→0, 2→1, giving {2, 0, 1}. B's cells return to sub-item 1.
    list.DeleteColumn(1);
    EXPECT_EQ(list.GetColumnOrderArray(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(list.GetItemText(1, 1), u"b1");

    // An order that is not a permutation is refused.
    const std::vector<int> bad{0, 0, 1};
    // A refused order leaves the previous order in place, as the next check shows.
    EXPECT_FALSE(list.SetColumnOrderArray(bad));
    EXPECT_EQ(list.GetColumnOrderArray(), (std::vector<int>{2, 0, 1}));
}

TEST_F(ListViewTest, HitTestFollowsDisplayOrderAndScroll)
{
    AddRows(10);
    int column = -1;
    EXPECT_EQ(Hit(10, 24 + 5, &column), 0);
    EXPECT_EQ(column, 0);
    // Here y 69 is 45 px below the header, so 45 / 20 gives row 2. x 55 lies in B (50–109), which
    // is sub-item 1.
    EXPECT_EQ(Hit(55, 24 + 45, &column), 2);
    EXPECT_EQ(column, 1);

    // Display order C, A, B: x 0-69 is C, 70-119 A, 120-179 B.
    const std::vector<int> order{2, 0, 1};
    list.SetColumnOrderArray(order);
    EXPECT_EQ(Hit(10, 30, &column), 0);
    EXPECT_EQ(column, 2);
    EXPECT_EQ(Hit(119, 30, &column), 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(Hit(120, 30, &column), 0);
    EXPECT_EQ(column, 1);
    // All columns together end at x 180, so x 180 hits no column and the hit returns -1 even
    // though a row is there.
    EXPECT_EQ(Hit(180, 30), -1);

    // Make the content wider than the client area, then scroll right by 40
    // and down by two rows.
    list.SetColumnWidth(1, 300);
    // The content is now 70 + 50 + 300 = 420 px wide, so the horizontal scroll can reach 40. A
    // vertical scroll of 40 px is two 20 px rows, so the top index becomes 2.
    list.Scroll(40, 40);
    EXPECT_EQ(list.ScrollX(), 40);
    EXPECT_EQ(list.GetTopIndex(), 2);
    // x 10 plus the scroll of 40 is content x 50, which falls in C (0–69). y 30 is the first
    // visible row, which is row 2 after scrolling.
    EXPECT_EQ(Hit(10, 30, &column), 2);
    EXPECT_EQ(column, 2);
    // x 30 plus 40 is content x 70, the start of A.
    EXPECT_EQ(Hit(30, 30, &column), 2);
    EXPECT_EQ(column, 0);
    RECT rect;
    ASSERT_TRUE(list.GetSubItemRect(2, 0, rect));
    // A spans content x 70–120, shifted left by 40 to 30–80. Row 2 is the top visible row,
    // directly under the header at y 24–44.
    EXPECT_EQ(rect, (RECT{30, 24, 80, 44}));
    // The header follows the horizontal scroll.
    HDHITTESTINFO headerHit{.pt = POINT{40, 5}};
    // Header x 40 plus the scroll of 40 is 80, which is inside A, item 0.
    EXPECT_EQ(list.GetHeaderCtrl()->HitTest(headerHit), 0);

    // The scroll stops at the end of the content.
    list.Scroll(10000, 10000);
    // The maximum horizontal scroll is content width minus client width: 420 - 300 = 120. The
    // vertical limit is 10 rows - 5 visible = top index 5.
    EXPECT_EQ(list.ScrollX(), 70 + 50 + 300 - 300);
    EXPECT_EQ(list.GetTopIndex(), 5);
    // Above the rows is the header, not a row.
    EXPECT_EQ(Hit(10, 10), -1);
}

TEST_F(ListViewTest, DividerDragIsAnnouncedAndCanBeRefusedOrClamped)
{
    int refused = -1;
    // A `HDN_BEGINTRACK` answer of true refuses the drag for the item held in `refused`.
    // `HDN_ITEMCHANGING` lets the parent rewrite the proposed width, here capping it at 100.
    parent.onNotify = [&](NMHDR& hdr) -> LRESULT
    {
        if (hdr.code == HDN_BEGINTRACK)
            return NotifyRecord<NMHEADER>(reinterpret_cast<LPARAM>(&hdr)).iItem == refused;
        if (hdr.code == HDN_ITEMCHANGING)
        {
            NMHEADER& change = NotifyRecord<NMHEADER>(reinterpret_cast<LPARAM>(&hdr));
            change.pitem->cxy = std::min(change.pitem->cxy, 100);
        }
        return 0;
    };
    // Drag the divider between A and B (x = 50) to x = 80, then past 100.
    list.WindowProc(WM_LBUTTONDOWN, 0, Point(50, 10));
    list.WindowProc(WM_MOUSEMOVE, MK_LBUTTON, Point(80, 10));
    EXPECT_EQ(list.GetColumnWidth(0), 80);
    // Moving to x 170 proposes a width of 170, which the parent caps at 100.
    list.WindowProc(WM_MOUSEMOVE, MK_LBUTTON, Point(170, 10));
    list.WindowProc(WM_LBUTTONUP, 0, Point(170, 10));
    EXPECT_EQ(list.GetColumnWidth(0), 100);
    EXPECT_NE(std::find(parent.codes.begin(), parent.codes.end(), HDN_ENDTRACK),
              parent.codes.end());

    // A refused drag changes nothing.
    refused = 1;
    // B's right divider is at 50 + 60 = 160 once A is 50 px wide, so this press starts a drag on
    // item 1, which the parent refuses.
    list.WindowProc(WM_LBUTTONDOWN, 0, Point(160, 10));
    list.WindowProc(WM_MOUSEMOVE, MK_LBUTTON, Point(190, 10));
    list.WindowProc(WM_LBUTTONUP, 0, Point(190, 10));
    EXPECT_EQ(list.GetColumnWidth(1), 60);
}

TEST_F(ListViewTest, HeaderItemDragMovesTheColumn)
{
    // Header items can only be dragged to new positions with this extended style set.
    list.SetExtendedStyle(LVS_EX_HEADERDRAGDROP);
    // Drag A from x = 20 onto C (x = 150).
    list.WindowProc(WM_LBUTTONDOWN, 0, Point(20, 10));
    list.WindowProc(WM_MOUSEMOVE, MK_LBUTTON, Point(150, 10));
    list.WindowProc(WM_LBUTTONUP, 0, Point(150, 10));
    // A is dropped onto C's slot (110–179), so A moves to the end of the display order.
    EXPECT_EQ(list.GetColumnOrderArray(), (std::vector<int>{1, 2, 0}));

    // A click without moving is a column click.
    parent.codes.clear();
    list.WindowProc(WM_LBUTTONDOWN, 0, Point(20, 10));
    list.WindowProc(WM_LBUTTONUP, 0, Point(20, 10));
    // A press and release at the same point gives exactly one notification, the column click, and
    // no drag notifications.
    EXPECT_EQ(parent.codes, (std::vector<UINT>{LVN_COLUMNCLICK}));
}

TEST_F(ListViewTest, ClicksSelectAndFocusRows)
{
    AddRows(4);
    // y 49 is 25 px below the header, so the click lands on row 1. A plain click selects and
    // focuses that row only and takes the keyboard focus.
    list.WindowProc(WM_LBUTTONDOWN, 0, Point(10, 24 + 25));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_EQ(list.GetSelectedCount(), 1);
    EXPECT_EQ(GetFocus(), list.Handle());

    // A Ctrl-click on row 3 (y 89) adds it to the selection without clearing row 1.
    list.WindowProc(WM_LBUTTONDOWN, MK_CONTROL, Point(10, 24 + 65));
    EXPECT_EQ(list.GetSelectedCount(), 2);
    // A Shift-click on row 0 selects the range up to it, which here covers all four rows.
    list.WindowProc(WM_LBUTTONDOWN, MK_SHIFT, Point(10, 24 + 5));
    EXPECT_EQ(list.GetSelectedCount(), 4);

    // Single selection keeps one.
    list.ModifyStyle(0, LVS_SINGLESEL);
    // Under `LVS_SINGLESEL`, selecting row 2 deselects every other row.
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list.GetSelectedCount(), 1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);

    // A click below the rows clears the selection.
    list.WindowProc(WM_LBUTTONDOWN, 0, Point(10, 24 + 99));
    EXPECT_EQ(list.GetSelectedCount(), 0);

    // Deleting rows keeps the focus on its row.
    list.SetItemState(3, LVIS_FOCUSED, LVIS_FOCUSED);
    // Row 3 becomes index 2 after row 0 is removed, and the focus moves with it.
    list.DeleteItem(0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 2);
}

TEST_F(ListViewTest, CustomDrawStagesReachTheParentAndColoursCarryOver)
{
    AddRows(2);
    std::vector<DWORD> stages;
    // Each stage's answer decides which later stages are sent. The answer at the prepaint stage
    // asks for item stages. Item prepaint asks for sub-item stages and item postpaint. Only
    // sub-item 2 asks for its own postpaint.
    parent.onNotify = [&](NMHDR& hdr) -> LRESULT
    {
        if (hdr.code != NM_CUSTOMDRAW)
            return 0;
        NMLVCUSTOMDRAW& draw = NotifyRecord<NMLVCUSTOMDRAW>(reinterpret_cast<LPARAM>(&hdr));
        stages.push_back(draw.nmcd.dwDrawStage);
        switch (draw.nmcd.dwDrawStage)
        {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            // Row 0, column B turns red; nobody resets it for column C.
            if (draw.nmcd.dwItemSpec == 0 && draw.iSubItem == 1)
                draw.clrTextBk = RGB(255, 0, 0);
            // Because only column C asks for postpaint, each row gets a single `CDDS_SUBITEM`
            // postpaint stage.
            return draw.iSubItem == 2 ? CDRF_NOTIFYPOSTPAINT : CDRF_DODEFAULT;
        default:
            return CDRF_DODEFAULT;
        }
    };
    RecordingTarget target;
    list.Paint(&target);
    // The expected stages for one row: item prepaint, three sub-item prepaints (A, B, C), C's
    // postpaint, then the item postpaint.
    const std::vector<DWORD> row{
        CDDS_ITEMPREPAINT,
        CDDS_ITEMPREPAINT | CDDS_SUBITEM,
        CDDS_ITEMPREPAINT | CDDS_SUBITEM,
        CDDS_ITEMPREPAINT | CDDS_SUBITEM,
        CDDS_ITEMPOSTPAINT | CDDS_SUBITEM,
        CDDS_ITEMPOSTPAINT,
    };
    std::vector<DWORD> expected{CDDS_PREPAINT};
    expected.insert(expected.end(), row.begin(), row.end());
    expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(stages, expected);

    EXPECT_EQ(target.At(0, 0).back_colour, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(target.At(0, 1).back_colour, RGB(255, 0, 0));
    // The red background set for B is never reset, so it carries over into C of the same row.
    EXPECT_EQ(target.At(0, 2).back_colour, RGB(255, 0, 0));
    // The next row starts again from the window colour, so the carried colour does not cross rows.
    EXPECT_EQ(target.At(1, 0).back_colour, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(target.At(1, 1).text, u"b1");
    // Row 1 lies at y 24 + 20 = 44 to 64, and B spans x 50–110.
    EXPECT_EQ(target.At(1, 1).rect, (RECT{50, 44, 110, 64}));
}

TEST_F(ListViewTest, SelectionHighlightDependsOnFullRowSelectAndFocus)
{
    AddRows(2);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    RecordingTarget unfocused;
    list.Paint(&unfocused);
    // A selected row is not highlighted while the list lacks the keyboard focus.
    EXPECT_FALSE(unfocused.At(1, 0).highlighted);

    SetFocus(list.Handle());
    RecordingTarget labelOnly;
    list.Paint(&labelOnly);
    EXPECT_TRUE(labelOnly.At(1, 0).highlighted);
    // Without full-row select, only the first column of a selected row is highlighted.
    EXPECT_FALSE(labelOnly.At(1, 1).highlighted);
    EXPECT_EQ(labelOnly.At(1, 0).back_colour, GetSysColor(COLOR_HIGHLIGHT));

    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    RecordingTarget fullRow;
    list.Paint(&fullRow);
    EXPECT_TRUE(fullRow.At(1, 2).highlighted);
    EXPECT_FALSE(fullRow.At(0, 2).highlighted);
    // Clears the keyboard focus set above.
    SetFocus(HWND{});
}

TEST_F(ListViewTest, CallbackTextsEmptyTextAndTooltipsComeFromTheOwner)
{
    list.InsertItem(0, LPSTR_TEXTCALLBACK);
    list.SetItemText(0, 2, LPSTR_TEXTCALLBACK);
    // The display-info callback answers with "cb" plus the sub-item digit. The tooltip callback
    // answers with "tip " plus the digit. The empty-markup callback sets the text and returns 1 to
    // have it used.
    parent.onNotify = [&](NMHDR& hdr) -> LRESULT
    {
        if (hdr.code == LVN_GETDISPINFO)
        {
            NMLVDISPINFO& info = NotifyRecord<NMLVDISPINFO>(reinterpret_cast<LPARAM>(&hdr));
            info.item.text =
                u"cb" + std::u16string(1, static_cast<char16_t>(u'0' + info.item.iSubItem));
        }
        if (hdr.code == LVN_GETINFOTIP)
        {
            NMLVGETINFOTIP& tip = NotifyRecord<NMLVGETINFOTIP>(reinterpret_cast<LPARAM>(&hdr));
            tip.text = u"tip " + std::u16string(1, static_cast<char16_t>(u'0' + tip.iSubItem));
        }
        if (hdr.code == LVN_GETEMPTYMARKUP)
        {
            NotifyRecord<NMLVEMPTYMARKUP>(reinterpret_cast<LPARAM>(&hdr)).markup = u"Nothing";
            return 1;
        }
        return 0;
    };
    EXPECT_TRUE(list.IsItemTextCallback(0, 0));
    EXPECT_EQ(list.GetItemText(0, 0), u"cb0");
    EXPECT_EQ(list.GetItemText(0, 2), u"cb2");
    // Sub-item 1 was never given text, so it reads empty and is not asked for through the
    // callback.
    EXPECT_EQ(list.GetItemText(0, 1), u"");
    RecordingTarget target;
    list.Paint(&target);
    EXPECT_EQ(target.At(0, 2).text, u"cb2");
    // x 120 is in C (110–179), and y 30 is on row 0, so the tooltip is asked for sub-item 2.
    EXPECT_EQ(list.GetToolTipText(POINT{120, 30}), u"tip 2");
    // y 90 would be row 3, which does not exist, so no tooltip is asked for.
    EXPECT_EQ(list.GetToolTipText(POINT{120, 90}), u"");

    // Empty markup is only used while the list has no rows, so here the text is empty.
    EXPECT_EQ(list.GetEmptyText(), u"");
    list.DeleteAllItems();
    RecordingTarget empty;
    list.Paint(&empty);
    EXPECT_EQ(empty.empty, u"Nothing");
    // An empty list paints only the empty text and no cells.
    EXPECT_TRUE(empty.cells.empty());
}

TEST_F(ListViewTest, GroupViewShowsRowsUnderTheirGroupHeaders)
{
    AddRows(4);
    list.InsertGroup(-1,
                     LVGROUP{.mask = LVGF_GROUPID | LVGF_HEADER, .header = u"G1", .iGroupId = 1});
    list.InsertGroup(-1,
                     LVGROUP{.mask = LVGF_GROUPID | LVGF_HEADER, .header = u"G2", .iGroupId = 2});
    // A group id already in use is rejected with -1.
    EXPECT_EQ(list.InsertGroup(-1, LVGROUP{.mask = LVGF_GROUPID, .iGroupId = 2}), -1);
    list.SetItemGroupId(0, 2);
    list.SetItemGroupId(1, 1);
    list.SetItemGroupId(2, 2);
    list.SetItemGroupId(3, 1);
    list.EnableGroupView(true);
    // At 300 px high, both groups and all four rows fit without scrolling.
    list.MoveWindow(RECT{0, 0, 300, 300});
    // Layout: G1 header (28), rows 1, 3 (20 each), G2 header, rows 0, 2.
    LVHITTESTINFO info{.pt = POINT{10, 24 + 5}};
    list.SubItemHitTest(info);
    EXPECT_EQ(info.flags, LVHT_EX_GROUP_HEADER);
    EXPECT_EQ(info.iGroup, 1);
    // y 77 is in G1's rows: header 24–52, row 1 at 52–72, row 3 at 72–92.
    EXPECT_EQ(Hit(10, 24 + 28 + 25), 3);
    // y 125 lands after G1's two rows (40 px) and G2's header (28 px), which is row 0 at 120–140.
    EXPECT_EQ(Hit(10, 24 + 28 + 40 + 28 + 5), 0);

    list.SetGroupState(1, LVGS_COLLAPSED, LVGS_COLLAPSED);
    // While G1 is collapsed, only its header remains, so G2's header is at 52–80 and row 0 at
    // 80–100. The hit at y 85 finds row 0.
    EXPECT_EQ(Hit(10, 24 + 28 + 28 + 5), 0);
    RecordingTarget target;
    list.Paint(&target);
    // Rows in a collapsed group are not painted.
    EXPECT_EQ(target.cells.count({1, 0}), 0u);
    EXPECT_EQ(target.cells.count({2, 0}), 1u);

    list.RemoveGroup(2);
    // Removing a group leaves its rows without a group id.
    EXPECT_EQ(list.GetItemGroupId(0), I_GROUPIDNONE);
}

TEST_F(ListViewTest, AutoSizeMeasuresTheCells)
{
    AddRows(2);
    list.SetItemText(1, 2, u"a much longer text");
    ASSERT_TRUE(list.SetColumnWidth(2, LVSCW_AUTOSIZE));
    // Autosize uses the widest measured cell text plus 12 px of padding.
    EXPECT_EQ(list.GetColumnWidth(2), MeasureTextWidth(u"a much longer text") + 12);
}

TEST_F(ListViewTest, GroupButtonsCollapseAndKeysFollowTheRowsAsShown)
{
    AddRows(4);
    list.MoveWindow(RECT{0, 0, 300, 300});
    for (int id = 1; id <= 2; ++id)
        list.InsertGroup(-1, LVGROUP{.mask = LVGF_GROUPID | LVGF_STATE,
                                     .iGroupId = id,
                                     .stateMask = LVGS_COLLAPSIBLE,
                                     .state = LVGS_COLLAPSIBLE});
    // Shown: group 1 with rows 1 and 3, then group 2 with rows 0 and 2.
    for (int row = 0; row < 4; ++row)
        list.SetItemGroupId(row, row % 2 ? 1 : 2);
    list.EnableGroupView(true);
    SetFocus(list.Handle());

    // Rows are shown in group order 1, 3, 0, 2, so Down from row 3 crosses into group 2 and lands
    // on row 0. Home goes to the first row shown.
    list.SetItemState(3, LVIS_FOCUSED, LVIS_FOCUSED);
    list.WindowProc(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 0);
    list.WindowProc(WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 1);

    // The button at the left of group 1's band collapses it; the keys then
    // skip its rows.
    RECT band;
    ASSERT_TRUE(list.GetGroupRect(1, band));
    const RECT button = GroupButtonRect(band);
    LVHITTESTINFO onButton{.pt = POINT{button.left + 2, button.top + 2}};
    list.SubItemHitTest(onButton);
    EXPECT_EQ(onButton.flags, LVHT_EX_GROUP_HEADER | LVHT_EX_GROUP_COLLAPSE);
    list.WindowProc(WM_LBUTTONDOWN, 0, Point(button.left + 2, button.top + 2));
    EXPECT_EQ(list.GetGroupState(1, LVGS_COLLAPSED), LVGS_COLLAPSED);
    list.WindowProc(WM_KEYDOWN, VK_HOME, 0);
    // With group 1 collapsed, the first row shown is row 0.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 0);
    // Shift+click selects the rows between, as shown: 1, then 0 of group 2.
    list.WindowProc(WM_LBUTTONDBLCLK, 0, Point(150, band.top + 5));
    RECT first;
    RECT last;
    list.GetItemRect(1, first);
    list.GetItemRect(0, last);
    list.WindowProc(WM_LBUTTONDOWN, 0, Point(150, first.top + 2));
    list.WindowProc(WM_LBUTTONDOWN, MK_SHIFT, Point(150, last.top + 2));
    // A Shift-click range follows the shown order (1, 3, 0), not index order, so row 2 stays
    // unselected.
    EXPECT_EQ(list.GetSelectedCount(), 3); // rows 1, 3 and 0, not 2
    EXPECT_FALSE(list.GetItemState(2, LVIS_SELECTED));
    list.WindowProc(WM_LBUTTONDBLCLK, 0, Point(150, band.top + 5));
    // A double click on the band opens it again; a click selects its rows.
    list.WindowProc(WM_LBUTTONDBLCLK, 0, Point(150, band.top + 5));
    EXPECT_EQ(list.GetGroupState(1, LVGS_COLLAPSED), 0u);
    list.WindowProc(WM_LBUTTONDOWN, 0, Point(150, band.top + 5));
    // A click on a group's band selects exactly the rows of that group.
    EXPECT_EQ(list.GetSelectedCount(), 2);
    EXPECT_TRUE(list.GetItemState(1, LVIS_SELECTED) && list.GetItemState(3, LVIS_SELECTED));
}

TEST_F(ListViewTest, CheckBoxesTickOnSpaceAndOnTheirBox)
{
    AddRows(3);
    list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    SetFocus(list.Handle());
    EXPECT_FALSE(list.GetCheck(0));
    RECT cell;
    list.GetSubItemRect(1, 0, cell);
    // The box sits inside the first column's cell, and only a click inside the box toggles the
    // check.
    const RECT box = CheckBoxRect(cell);
    list.WindowProc(WM_LBUTTONDOWN, 0, Point(box.left + 1, box.top + 1));
    EXPECT_TRUE(list.GetCheck(1));
    // Clicking the text does not tick.
    list.WindowProc(WM_LBUTTONDOWN, 0, Point(cell.right - 2, box.top + 1));
    EXPECT_TRUE(list.GetCheck(1));
    // Space gives the focused row's new state to every selected row.
    list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    // The focused row is row 1, from the earlier click. Its check flips to clear, and every
    // selected row takes that new state.
    list.WindowProc(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_FALSE(list.GetCheck(1));
    EXPECT_FALSE(list.GetCheck(2));
    list.WindowProc(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(list.GetCheck(0) && list.GetCheck(1) && list.GetCheck(2));

    // Overrides `Cell` without calling the base, so only `checks` is filled.
    struct CheckTarget : RecordingTarget
    {
        void Cell(const PaintedCell& cell) override
        {
            checks[{cell.row, cell.subItem}] = cell.checkState;
        }
        std::map<std::pair<int, int>, int> checks;
    } painted;
    list.SetCheck(2, false);
    list.Paint(&painted);
    EXPECT_EQ(painted.checks.at({1, 0}), 1);
    EXPECT_EQ(painted.checks.at({2, 0}), 0);
    // The check state is 1 for ticked and 0 for unticked. It is -1 for cells other than the first
    // column, which have no box.
    EXPECT_EQ(painted.checks.at({2, 1}), -1);
}

TEST_F(ListViewTest, ClientPointsMapToTheScreenThroughTheParents)
{
    Window top;
    top.Create(CreateParams{.rect = RECT{100, 50, 500, 450}});
    Window child;
    child.Create(
        CreateParams{.style = WS_CHILD, .rect = RECT{10, 20, 200, 200}, .parent = top.Handle()});
    POINT point{5, 6};
    ASSERT_TRUE(ClientToScreen(child.Handle(), point));
    // The point moves by the child's offset in its parent (10, 20) plus the top window's position
    // (100, 50): 5 + 10 + 100 = 115, 6 + 20 + 50 = 76.
    EXPECT_EQ(point, (POINT{115, 76}));
    ASSERT_TRUE(ScreenToClient(child.Handle(), point));
    EXPECT_EQ(point, (POINT{5, 6}));
    EXPECT_FALSE(ClientToScreen(HWND{}, point));
}

} // namespace
