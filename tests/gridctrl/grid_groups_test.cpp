// Grouping the grid's rows by a column: the groups made, sorting groups and
// rows, collapsing, the group, empty-area and header menus, checking a group.
#include "grid_fixture.h"
#include "platform/ui/scripted_prompter.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace grid_testing;

namespace
{

class GridGroupsTest : public GridTest
{
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        // The taller window leaves room below the rows, where the empty-area menu is reached at
        // (200, 550).
        grid.MoveWindow(RECT{0, 0, 500, 600});
    }

    // Rows with texts in column A, and the row number in column B.
    void Fill(const std::vector<std::u16string>& texts)
    {
        // Column B gets one digit character per row, so this is meant for at most ten rows.
        for (int row = 0; row < static_cast<int>(texts.size()); ++row)
        {
            grid.InsertItem(row, u"r");
            grid.SetItemText(row, 1, texts[static_cast<std::size_t>(row)]);
            grid.SetItemText(row, 2, std::u16string(1, static_cast<char16_t>(u'0' + row)));
        }
    }

    std::vector<std::u16string> Headers() const
    {
        std::vector<std::u16string> headers;
        for (int id : grid.GroupIds())
            headers.push_back(grid.GroupHeaderText(id));
        return headers;
    }

    // Column B of the rows as painted, top to bottom.
    std::vector<std::u16string> ShownRows()
    {
        // Cells of rows in collapsed or missing groups are not painted, so those rows drop out.
        // Sorting by the cell's top gives screen order.
        std::vector<std::pair<int, std::u16string>> shown;
        for (const auto& [key, cell] : Paint().cells)
            if (key.second == 2)
                shown.emplace_back(cell.rect.top, cell.text);
        std::sort(shown.begin(), shown.end());
        std::vector<std::u16string> texts;
        for (const auto& [top, text] : shown)
            texts.push_back(text);
        return texts;
    }

    POINT GroupHeaderPoint(int groupId) const
    {
        RECT band;
        EXPECT_TRUE(grid.GetGroupRect(groupId, band));
        // A point 5 pixels inside the top of the group's band, at x 200.
        return POINT{200, band.top + 5};
    }

    void RightClick(POINT client)
    {
        // The point is sent as given, straight to WindowProc, with no real mouse involved.
        grid.WindowProc(WM_CONTEXTMENU, 0, MakePointParam(client.x, client.y));
    }

    void ClickHeader(int column)
    {
        RECT item;
        // ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(grid.GetHeaderCtrl()->GetItemRect(column, item));
        // The middle of the header item at y 5, sent as a press and release pair.
        const LPARAM at = MakePointParam((item.left + item.right) / 2, 5);
        grid.WindowProc(WM_LBUTTONDOWN, MK_LBUTTON, at);
        grid.WindowProc(WM_LBUTTONUP, 0, at);
    }
};

std::vector<std::u16string> ItemTexts(const CMenu& menu)
{
    std::vector<std::u16string> texts;
    // Separators become "-" so expected menus can be written as plain lists.
    for (const CMenu::Item& item : menu.Items())
        texts.push_back(item.IsSeparator() ? u"-" : item.text);
    return texts;
}

TEST_F(GridGroupsTest, GroupsFollowTheFirstAppearanceOfEachText)
{
    // The groups are A as id 1, B as 2, C as 3, and one shared group, id 4, for the two empty
    // texts.
    Fill({u"A", u"B", u"A", u"C", u"", u""});
    ASSERT_TRUE(grid.GroupRowsByColumn(1));
    EXPECT_TRUE(grid.IsGroupViewEnabled());
    EXPECT_EQ(grid.GroupIds(), (std::vector<int>{1, 2, 3, 4}));
    // Empty texts make one group with an empty header.
    EXPECT_EQ(Headers(), (std::vector<std::u16string>{u"A", u"B", u"C", u""}));
    EXPECT_EQ(grid.GroupIdOfRow(0), 1);
    EXPECT_EQ(grid.GroupIdOfRow(2), 1);
    EXPECT_EQ(grid.GroupIdOfRow(5), 4);
    EXPECT_TRUE(grid.GroupHasState(1, LVGS_COLLAPSIBLE));
    EXPECT_EQ(grid.groupColumn, 1);
    // Painted by group: A holds rows 0 and 2, then B holds 1, C holds 3, and the empty group holds
    // 4 and 5.
    EXPECT_EQ(ShownRows(), (std::vector<std::u16string>{u"0", u"2", u"1", u"3", u"4", u"5"}));
}

TEST_F(GridGroupsTest, AnEmptyGridDoesNotGroup)
{
    EXPECT_FALSE(grid.GroupRowsByColumn(1));
    EXPECT_FALSE(grid.IsGroupViewEnabled());
    EXPECT_EQ(grid.GetGroupCount(), 0);
}

TEST_F(GridGroupsTest, HeaderClicksSortGroupsOnTheGroupedColumnAndRowsOnOthers)
{
    // The groups start in order of first appearance, b, A, c. Clicking the grouped column sorts
    // the groups: ascending gives A, b, c; a second click gives c, b, A. groupSortAscending reads
    // 1 for ascending and 0 for descending.
    Fill({u"b", u"A", u"b", u"c"});
    grid.GroupRowsByColumn(1);
    ClickHeader(1);
    EXPECT_EQ(Headers(), (std::vector<std::u16string>{u"A", u"b", u"c"}));
    EXPECT_EQ(grid.groupSortAscending, 1);
    EXPECT_EQ(grid.GetHeaderCtrl()->ItemFormat(1) & HDF_SORTUP, HDF_SORTUP);
    ClickHeader(1);
    EXPECT_EQ(Headers(), (std::vector<std::u16string>{u"c", u"b", u"A"}));
    EXPECT_EQ(grid.groupSortAscending, 0);
    // Rows kept their order within the groups.
    EXPECT_EQ(ShownRows(), (std::vector<std::u16string>{u"3", u"0", u"2", u"1"}));

    // Another column: rows sort inside their groups, the groups stay.
    ClickHeader(2);
    // The second click on column B sorts descending, so inside group b row 2 comes before row 0.
    ClickHeader(2);
    EXPECT_EQ(Headers(), (std::vector<std::u16string>{u"c", u"b", u"A"}));
    EXPECT_EQ(ShownRows(), (std::vector<std::u16string>{u"3", u"2", u"0", u"1"}));
}

TEST_F(GridGroupsTest, SortModeZeroRegroupsByTheClickedColumn)
{
    Fill({u"x", u"x", u"y"});
    grid.SetItemText(0, 3, u"q");
    grid.SetItemText(1, 3, u"p");
    grid.SetItemText(2, 3, u"q");
    grid.GroupRowsByColumn(1);
    // With sort mode 0, a header click on another column regroups by that column instead of
    // sorting rows.
    grid.SetGroupSortMode(0);
    ClickHeader(3);
    EXPECT_EQ(grid.groupColumn, 3);
    // The groups are sorted, p then q, not in first appearance (q then p). Row 1 is in p; rows 0
    // and 2 are in q.
    EXPECT_EQ(Headers(), (std::vector<std::u16string>{u"p", u"q"}));
    EXPECT_EQ(ShownRows(), (std::vector<std::u16string>{u"1", u"0", u"2"}));
}

TEST_F(GridGroupsTest, GroupMenuChecksCollapsesAndDisables)
{
    Fill({u"A", u"B", u"A"});
    grid.ModifyExtendedStyle(0, LVS_EX_CHECKBOXES);
    grid.GroupRowsByColumn(1);
    ScriptedPrompter prompter;
    // Choose sets what the prompter answers for the next menu shown. Menus() keeps every menu
    // shown, so its size counts the right-clicks.
    prompter.Choose(group_menu::kCheckGroup);
    RightClick(GroupHeaderPoint(1));
    ASSERT_EQ(prompter.Menus().size(), 1u);
    EXPECT_EQ(ItemTexts(prompter.Menus()[0].menu),
              (std::vector<std::u16string>{u"Check group: A", u"Uncheck group: A", u"-",
                                           u"Expand all groups", u"Collapse all groups",
                                           u"Disable grouping"}));
    // Only the rows of group A, rows 0 and 2, are checked.
    EXPECT_TRUE(grid.GetCheck(0));
    EXPECT_FALSE(grid.GetCheck(1));
    EXPECT_TRUE(grid.GetCheck(2));

    prompter.Choose(group_menu::kCollapseAll);
    RightClick(GroupHeaderPoint(2));
    EXPECT_TRUE(grid.GroupHasState(1, LVGS_COLLAPSED));
    EXPECT_TRUE(grid.GroupHasState(2, LVGS_COLLAPSED | LVGS_COLLAPSIBLE));
    // Every group is collapsed, so no row is painted.
    EXPECT_TRUE(ShownRows().empty());

    // Below the rows: the empty-area menu.
    prompter.Choose(empty_area_menu::kExpandAll);
    RightClick(POINT{200, 550});
    ASSERT_EQ(prompter.Menus().size(), 3u);
    // The empty-area menu is the group menu without the check items and separator.
    EXPECT_EQ(ItemTexts(prompter.Menus()[2].menu),
              (std::vector<std::u16string>{u"Expand all groups", u"Collapse all groups",
                                           u"Disable grouping"}));
    EXPECT_EQ(ShownRows().size(), 3u);

    prompter.Choose(group_menu::kDisableGrouping);
    RightClick(GroupHeaderPoint(1));
    EXPECT_FALSE(grid.IsGroupViewEnabled());
    EXPECT_EQ(grid.GetGroupCount(), 0);
    EXPECT_EQ(grid.groupColumn, -1);
    // With grouping off, rows are painted in their own order again and groupColumn is -1.
    EXPECT_EQ(ShownRows(), (std::vector<std::u16string>{u"0", u"1", u"2"}));
}

TEST_F(GridGroupsTest, HeaderMenuGroupsAndUngroups)
{
    Fill({u"A", u"B", u"A"});
    ScriptedPrompter prompter;
    RECT item;
    grid.GetHeaderCtrl()->GetItemRect(1, item);
    // A point 5 pixels into column A's header item.
    const POINT onA{item.left + 5, 5};
    prompter.Choose(header_menu::kGroupBy);
    RightClick(onA);
    EXPECT_EQ(Headers(), (std::vector<std::u16string>{u"A", u"B"}));
    // Grouped: "Disable grouping" joins the menu.
    prompter.Choose(header_menu::kDisableGrouping);
    RightClick(onA);
    ASSERT_EQ(prompter.Menus().size(), 2u);
    const CMenu& menu = prompter.Menus()[1].menu;
    // The menu from the second right-click offers "Disable grouping" because the grid is grouped
    // by then.
    EXPECT_EQ(menu.Items()[0].text, u"Group by: A");
    EXPECT_EQ(menu.Items()[1].text, u"Disable grouping");
    EXPECT_TRUE(menu.Items()[2].IsSeparator());
    EXPECT_FALSE(grid.IsGroupViewEnabled());
    EXPECT_EQ(ShownRows(), (std::vector<std::u16string>{u"0", u"1", u"2"}));
}

// Rows filled again in group view are grouped again as they were: same
// column, same order of groups, collapsed groups still collapsed.
TEST_F(GridGroupsTest, RefilledRowsAreGroupedAgainAsBefore)
{
    Fill({u"A", u"B", u"A"});
    // Nothing is grouped yet, so RegroupRows leaves group view off.
    grid.RegroupRows(); // not grouped: nothing happens
    EXPECT_FALSE(grid.IsGroupViewEnabled());

    ASSERT_TRUE(grid.GroupRowsByColumn(1));
    ClickHeader(1); // groups ascending
    ClickHeader(1); // and descending
    ASSERT_EQ(grid.groupSortAscending, 0);
    // Groups A, B sorted descending give B, A, so index 1 is A.
    ASSERT_TRUE(grid.ChangeGroupState(grid.GroupIds()[1], LVGS_COLLAPSED)); // "A"

    grid.DeleteAllItems();
    Fill({u"C", u"A", u"B", u"A"});
    // The new rows belong to no group, so none of them is painted.
    EXPECT_EQ(ShownRows(), std::vector<std::u16string>{}) << "rows of no group do not show";
    grid.RegroupRows();
    EXPECT_EQ(grid.groupColumn, 1);
    EXPECT_EQ(grid.groupSortAscending, 0);
    // The grouped column and the descending order are kept: C, B, A.
    EXPECT_EQ(Headers(), (std::vector<std::u16string>{u"C", u"B", u"A"}));
    for (int row = 0; row < grid.GetItemCount(); ++row)
        EXPECT_NE(grid.GroupIdOfRow(row), I_GROUPIDNONE) << row;
    // Row 0 (C) and row 2 (B) are painted; rows 1 and 3 are in the collapsed group A.
    EXPECT_EQ(ShownRows(), (std::vector<std::u16string>{u"0", u"2"})) << "A stays collapsed";

    // Groups whose column was forgotten (a dragged column) go: every row shows.
    NMHEADER drag{.hdr = {.hwndFrom = grid.GetHeaderCtrl()->Handle(), .code = HDN_ENDDRAG},
                  .iItem = 2};
    // Ending a column drag forgets the grouping, so the following RegroupRows finds nothing to
    // redo.
    grid.WindowProc(WM_NOTIFY, 0, NotifyParam(drag));
    grid.DeleteAllItems();
    Fill({u"A", u"B"});
    grid.RegroupRows();
    EXPECT_FALSE(grid.IsGroupViewEnabled());
    EXPECT_EQ(ShownRows(), (std::vector<std::u16string>{u"0", u"1"}));
}

TEST_F(GridGroupsTest, RemovingAGroupWithItsRowsAndDraggingAColumnForgetTheGrouping)
{
    Fill({u"A", u"B", u"A"});
    grid.GroupRowsByColumn(1);
    // Removes group A with rows 0 and 2, which leaves the one B row.
    EXPECT_TRUE(grid.RemoveGroupWithRows(1));
    EXPECT_EQ(grid.GetItemCount(), 1);
    EXPECT_EQ(grid.GetItemText(0, 1), u"B");
    // Group 1 is gone, so a second removal fails.
    EXPECT_FALSE(grid.RemoveGroupWithRows(1));

    NMHEADER drag{.hdr = {.hwndFrom = grid.GetHeaderCtrl()->Handle(), .code = HDN_ENDDRAG},
                  .iItem = 2};
    grid.WindowProc(WM_NOTIFY, 0, NotifyParam(drag));
    EXPECT_EQ(grid.groupColumn, -1);
    // After the drag, both fields read -1, meaning no grouped column and no group sort.
    EXPECT_EQ(grid.groupSortAscending, -1);
}

} // namespace
