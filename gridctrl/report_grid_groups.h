// The grid with the list view's groups: the user groups the rows by the
// texts of a column from the header menu ("Group by: " and the column's
// title), sorts the groups by a click on that column's header, collapses and
// expands them, checks a whole group where rows have check boxes, and
// switches grouping off again from the header, group and empty-area menus.
//
// Groups exist only on screen: the column layout keeps no grouping, and
// refilling the rows needs a new grouping.
#pragma once

#include "gridctrl/report_grid.h"

#include <string>
#include <string_view>
#include <vector>

// Commands of the group menu and of the empty-area menu (local to each).
namespace group_menu
{
inline constexpr platform::UINT kCheckGroup = 3;
inline constexpr platform::UINT kUncheckGroup = 4;
inline constexpr platform::UINT kExpandAll = 5;
inline constexpr platform::UINT kCollapseAll = 6;
inline constexpr platform::UINT kDisableGrouping = 7;
} // namespace group_menu

namespace empty_area_menu
{
inline constexpr platform::UINT kExpandAll = 1;
inline constexpr platform::UINT kCollapseAll = 2;
inline constexpr platform::UINT kDisableGrouping = 3;
} // namespace empty_area_menu

class CReportGridGroups : public CReportGrid
{
public:
    virtual bool AddGroupHeader(int index, int groupId, std::u16string_view header,
                                platform::UINT state = platform::LVGS_NORMAL,
                                platform::UINT align = 0);
    virtual std::u16string GroupHeaderText(int groupId) const;
    virtual int GroupIdOfRow(int row) const;
    virtual bool MoveRowToGroup(int row, int groupId);
    // The group whose header lies under a client point; -1 for none.
    virtual int GroupAtPoint(platform::POINT point) const;
    virtual std::vector<int> GroupIds() const;
    // One group per distinct text of the column (exact comparison), ids 1,
    // 2, 3... in the order the texts first appear, rows in their order.
    // True when group view is on afterwards (false for a grid without rows).
    virtual bool GroupRowsByColumn(int column);
    // Deletes the group's rows, then the group.
    virtual bool RemoveGroupWithRows(int groupId);
    // Collapsing and the group menus need group view on.
    virtual bool GroupStatesSupported() const;
    virtual bool CheckGroupRows(int groupId, bool check);
    virtual void SetGroupSortMode(int mode) { groupSortMode = mode; }
    virtual bool GroupHasState(int groupId, platform::UINT state) const;
    // Sets LVGS_NORMAL or LVGS_COLLAPSED, keeping LVGS_COLLAPSIBLE.
    virtual bool ChangeGroupState(int groupId, platform::UINT state);
    virtual void CollapseAllGroups();
    virtual void ExpandAllGroups();
    virtual bool SetGroupFooter(int groupId, std::u16string_view footer, platform::UINT align);
    virtual bool SetGroupSubtitle(int groupId, std::u16string_view subtitle);
    virtual bool SetGroupTask(int groupId, std::u16string_view task);
    virtual bool SetGroupDescriptions(int groupId, std::u16string_view top,
                                      std::u16string_view bottom);
    // The group of a row whose group the owner supplies on request; false
    // (no group) by default.
    virtual bool OnRowGroup(int row, int column, int& groupId);
    // The menu of a right click on a group's header.
    virtual void OnContextMenuGroup(platform::POINT screenPoint, int groupId);
    // Removes every group and switches group view off; rows keep their order.
    void DisableGrouping();
    // After the rows were filled again: rows added in group view belong to
    // no group and would not show, so they are grouped again by the same
    // column, the groups in the same order of sorting and those collapsed
    // still collapsed. Groups whose column is forgotten go, so that every
    // row shows. Nothing happens when the grid is not grouped.
    void RegroupRows();

    // Grouped, a click on the grouped column sorts the groups; on another
    // column it sorts the rows within their groups (groupSortMode not 0)
    // or groups by that column (0, or no column known).
    bool SortByColumn(int column, bool ascending) override;
    void BuildHeaderMenu(platform::CMenu& menu, int column) override;
    bool OnHeaderMenuCommand(platform::UINT command, int column) override;
    void OnContextMenu(platform::POINT screenPoint) override;
    void OnContextMenuGrid(platform::POINT screenPoint) override;
    void RemoveAllGroups() override;

    // The column last grouped by; the direction of the last group sort (1
    // ascending, 0 descending, -1 never); how a sort by another column
    // treats groups (0 regroups, otherwise rows sort within their groups).
    int groupColumn = -1;
    int groupSortAscending = -1;
    int groupSortMode = 2;

protected:
    void OnDestroyGrid() override;
    bool OnHeaderNotify(platform::NMHEADER& header, platform::LRESULT& result) override;
    // Orders the groups by their header texts through the column's trait.
    bool SortGroupsByColumn(int column, bool ascending);
};
