/*
 * Groups the list view's rows by the texts of one column and remembers that column and the last
 * group-sort direction in groupColumn and groupSortAscending. GroupRowsByColumn rebuilds the
 * groups from scratch; SortByColumn sends a header click to a group sort, a row sort or a new
 * grouping; RegroupRows rebuilds after a refill, keeping the sort direction and the collapsed
 * groups. Both fields go back to -1 whenever the groups are removed, the grid is destroyed or a
 * column is dragged. The state, collapse, text and menu operations first check
 * GroupStatesSupported, which is simply whether group view is on.
 */
#include "gridctrl/report_grid_groups.h"

#include "platform/ui/window.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using namespace platform;

void CReportGridGroups::OnDestroyGrid()
{
    groupColumn = -1;
    groupSortAscending = -1;
    CReportGrid::OnDestroyGrid();
}

bool CReportGridGroups::OnHeaderNotify(NMHEADER& notify, LRESULT& result)
{
    // A column dragged to a new place forgets the grouping's column with
    // the row sort.
    if (notify.hdr.code == HDN_ENDDRAG)
    {
        groupColumn = -1;
        groupSortAscending = -1;
    }
    return CReportGrid::OnHeaderNotify(notify, result);
}

// --- groups -----------------------------------------------------------------------

bool CReportGridGroups::AddGroupHeader(int index, int groupId, std::u16string_view headerText,
                                       UINT state, UINT align)
{
    // stateMask equals state, so only the bits passed in are set on the new group.
    LVGROUP group{.mask = LVGF_HEADER | LVGF_GROUPID | LVGF_STATE,
                  .header = std::u16string(headerText),
                  .iGroupId = groupId,
                  .stateMask = state,
                  .state = state};
    // An align of 0 leaves the group's alignment unset.
    if (align != 0)
    {
        group.mask |= LVGF_ALIGN;
        group.uAlign = align;
    }
    return InsertGroup(index, group) >= 0;
}

std::u16string CReportGridGroups::GroupHeaderText(int groupId) const
{
    LVGROUP group{.mask = LVGF_HEADER};
    // An unknown group id gives an empty string.
    return GetGroupInfo(groupId, group) ? group.header : std::u16string();
}

int CReportGridGroups::GroupIdOfRow(int row) const
{
    const int groupId = GetItemGroupId(row);
    // Only rows marked I_GROUPIDCALLBACK ask OnRowGroup. It gets groupColumn, and the default
    // OnRowGroup answers false, which gives I_GROUPIDNONE.
    if (groupId != I_GROUPIDCALLBACK)
        return groupId;
    int supplied = I_GROUPIDNONE;
    // OnRowGroup is a non-const virtual, hence the cast.
    return const_cast<CReportGridGroups*>(this)->OnRowGroup(row, groupColumn, supplied)
               ? supplied
               : I_GROUPIDNONE;
}

bool CReportGridGroups::MoveRowToGroup(int row, int groupId)
{
    return SetItemGroupId(row, groupId);
}

int CReportGridGroups::GroupAtPoint(POINT point) const
{
    if (!IsGroupViewEnabled())
        return -1;
    LVHITTESTINFO hit{.pt = point};
    SubItemHitTest(hit);
    // Only a hit on a group's header counts; a point on a row inside a group gives -1.
    return (hit.flags & LVHT_EX_GROUP_HEADER) ? hit.iGroup : -1;
}

std::vector<int> CReportGridGroups::GroupIds() const
{
    std::vector<int> ids;
    for (int index = 0; index < GetGroupCount(); ++index)
    {
        LVGROUP group{.mask = LVGF_GROUPID};
        // A group whose info cannot be read is skipped, so the list may be shorter than
        // GetGroupCount.
        if (GetGroupInfoByIndex(index, group))
            ids.push_back(group.iGroupId);
    }
    return ids;
}

bool CReportGridGroups::GroupRowsByColumn(int column)
{
    groupColumn = -1;
    groupSortAscending = -1;
    // New groups are unsorted, so the sort indicator is cleared.
    ShowSortIndicator(-1, false);
    // Redraw is restored to what it was, not forced on.
    const bool redrawWasOn = IsRedrawOn();
    SetRedraw(false);
    RemoveAllGroups();
    // Group view is switched on only when there are rows; with none, nothing is grouped and false
    // is returned.
    EnableGroupView(GetItemCount() > 0);
    if (IsGroupViewEnabled())
    {
        // One group per distinct text, in the order the texts first appear.
        std::unordered_map<std::u16string, int> groupOfText;
        // Inside this branch group view is on, so this always yields LVGS_COLLAPSIBLE.
        const UINT state = GroupStatesSupported() ? LVGS_COLLAPSIBLE : LVGS_NORMAL;
        for (int row = 0; row < GetItemCount(); ++row)
        {
            std::u16string cellText = GetItemText(row, column);
            // The id is computed before the insert: with texts "b", "a", "b", "b" gets id 1 at
            // index 0 and "a" gets id 2 at index 1, and rows 0 and 2 go to group 1.
            const int nextId = static_cast<int>(groupOfText.size()) + 1;
            const auto [it, added] = groupOfText.try_emplace(std::move(cellText), nextId);
            // A duplicate text leaves the map unchanged, and it->second is the id of its first
            // appearance.
            if (added)
                AddGroupHeader(nextId - 1, nextId, it->first, state);
            MoveRowToGroup(row, it->second);
        }
    }
    SetRedraw(redrawWasOn);
    Invalidate();
    // The column is recorded even when the grid had no rows, so a later RegroupRows groups by it
    // again.
    groupColumn = column;
    return IsGroupViewEnabled();
}

bool CReportGridGroups::RemoveGroupWithRows(int groupId)
{
    // Deletes from the last row down, so that deleting a row does not shift the rows still to be
    // visited.
    for (int row = GetItemCount() - 1; row >= 0; --row)
        if (GroupIdOfRow(row) == groupId)
            DeleteItem(row);
    // The group is removed even when none of its rows matched.
    return RemoveGroup(groupId) >= 0;
}

bool CReportGridGroups::GroupStatesSupported() const
{
    return IsGroupViewEnabled();
}

bool CReportGridGroups::CheckGroupRows(int groupId, bool check)
{
    bool any = false;
    for (int row = 0; row < GetItemCount(); ++row)
        if (GroupIdOfRow(row) == groupId)
            any |= SetCheck(row, check);
    return any;
}

bool CReportGridGroups::GroupHasState(int groupId, UINT state) const
{
    if (!GroupStatesSupported())
        return false;
    const UINT current = GetGroupState(groupId, LVGS_COLLAPSED | LVGS_HIDDEN | LVGS_COLLAPSIBLE);
    // LVGS_NORMAL carries no bits, so it is tested as neither collapsed nor hidden; any other
    // state needs all of its bits set.
    return state == LVGS_NORMAL ? !(current & (LVGS_COLLAPSED | LVGS_HIDDEN))
                                : (current & state) == state;
}

bool CReportGridGroups::ChangeGroupState(int groupId, UINT state)
{
    if (!GroupStatesSupported() || !HasGroup(groupId))
        return false;
    // The mask covers three bits, so hidden is always cleared. Example: LVGS_COLLAPSED on a
    // collapsible group writes COLLAPSED | COLLAPSIBLE.
    if (GroupHasState(groupId, LVGS_COLLAPSIBLE))
        state |= LVGS_COLLAPSIBLE;
    return SetGroupState(groupId, LVGS_COLLAPSED | LVGS_HIDDEN | LVGS_COLLAPSIBLE, state);
}

void CReportGridGroups::CollapseAllGroups()
{
    if (!GroupStatesSupported())
        return;
    // Only groups not already collapsed are changed.
    for (int id : GroupIds())
        if (!GroupHasState(id, LVGS_COLLAPSED))
            ChangeGroupState(id, LVGS_COLLAPSED);
}

void CReportGridGroups::ExpandAllGroups()
{
    if (!GroupStatesSupported())
        return;
    // Only groups that are collapsed or hidden are changed.
    for (int id : GroupIds())
        if (!GroupHasState(id, LVGS_NORMAL))
            ChangeGroupState(id, LVGS_NORMAL);
}

bool CReportGridGroups::SetGroupFooter(int groupId, std::u16string_view footer, UINT align)
{
    // Fails without group view; the same holds for the subtitle, task and descriptions below.
    return GroupStatesSupported() && SetGroupInfo(groupId, LVGROUP{.mask = LVGF_FOOTER | LVGF_ALIGN,
                                                                   .footer = std::u16string(footer),
                                                                   .uAlign = align}) >= 0;
}

bool CReportGridGroups::SetGroupSubtitle(int groupId, std::u16string_view subtitle)
{
    return GroupStatesSupported() &&
           SetGroupInfo(groupId,
                        LVGROUP{.mask = LVGF_SUBTITLE, .subtitle = std::u16string(subtitle)}) >= 0;
}

bool CReportGridGroups::SetGroupTask(int groupId, std::u16string_view task)
{
    return GroupStatesSupported() &&
           SetGroupInfo(groupId, LVGROUP{.mask = LVGF_TASK, .task = std::u16string(task)}) >= 0;
}

bool CReportGridGroups::SetGroupDescriptions(int groupId, std::u16string_view top,
                                             std::u16string_view bottom)
{
    return GroupStatesSupported() &&
           SetGroupInfo(groupId, LVGROUP{.mask = LVGF_DESCRIPTIONTOP | LVGF_DESCRIPTIONBOTTOM,
                                         .descriptionTop = std::u16string(top),
                                         .descriptionBottom = std::u16string(bottom)}) >= 0;
}

bool CReportGridGroups::OnRowGroup(int, int, int&)
{
    // By default the owner supplies no group for a callback row.
    return false;
}

void CReportGridGroups::RemoveAllGroups()
{
    // Forgetting the column and direction here covers every path that removes the groups,
    // including GroupRowsByColumn and DisableGrouping.
    CReportGrid::RemoveAllGroups();
    groupColumn = -1;
    groupSortAscending = -1;
}

void CReportGridGroups::DisableGrouping()
{
    // Resets groupColumn through RemoveAllGroups, so a later RegroupRows only checks the view.
    RemoveAllGroups();
    EnableGroupView(false);
}

void CReportGridGroups::RegroupRows()
{
    // Copied before GroupRowsByColumn resets the fields.
    const int column = groupColumn;
    if (column < 0)
    {
        if (IsGroupViewEnabled())
            DisableGrouping();
        return;
    }
    const int sorted = groupSortAscending;
    // Collapsed groups are remembered by header text because the ids are handed out again.
    // Example: if "a" was id 2 and collapsed, it is collapsed again under whatever id it gets now.
    std::unordered_set<std::u16string> collapsed;
    for (const int id : GroupIds())
        if (GroupHasState(id, LVGS_COLLAPSED))
            collapsed.insert(GroupHeaderText(id));
    GroupRowsByColumn(column);
    // sorted is 1 for ascending and 0 for descending; -1 means the groups were never sorted, and
    // then they are left in first-appearance order.
    if (sorted >= 0 && SortGroupsByColumn(column, sorted == 1))
        ShowSortIndicator(column, sorted == 1);
    for (const int id : GroupIds())
        if (collapsed.contains(GroupHeaderText(id)))
            ChangeGroupState(id, LVGS_COLLAPSED);
}

// --- sorting ----------------------------------------------------------------------

bool CReportGridGroups::SortGroupsByColumn(int column, bool ascending)
{
    const CColumnTrait* trait = ColumnTraitAt(column);
    // Without a trait, the order and groupSortAscending stay as they were.
    if (!trait)
        return false;
    // The header texts are read once, up front, so the comparator only looks them up by id.
    std::unordered_map<int, std::u16string> headers;
    for (int id : GroupIds())
        headers.emplace(id, GroupHeaderText(id));
    SortGroups([&](int left, int right)
               { return trait->CompareCells(headers.at(left), headers.at(right), ascending); });
    groupSortAscending = ascending ? 1 : 0;
    return true;
}

bool CReportGridGroups::SortByColumn(int column, bool ascending)
{
    // Without group view, a normal row sort. On the grouped column, the groups are sorted. On
    // another column, with a known groupColumn and a nonzero groupSortMode, rows sort within their
    // groups; otherwise the rows are grouped by the clicked column and those groups are sorted.
    if (!IsGroupViewEnabled())
        return CReportGrid::SortByColumn(column, ascending);
    if (column == groupColumn)
        return SortGroupsByColumn(column, ascending);
    // Group states are always there with group view: rows sort within their
    // groups.
    if (groupColumn >= 0 && groupSortMode != 0)
        return CReportGrid::SortByColumn(column, ascending);
    // An empty grid makes GroupRowsByColumn return false, and then no group sort happens.
    return GroupRowsByColumn(column) && SortGroupsByColumn(column, ascending);
}

// --- menus ------------------------------------------------------------------------

void CReportGridGroups::BuildHeaderMenu(CMenu& menu, int column)
{
    // A column out of range, such as -1 from a header hit outside any item, gets no "Group by"
    // item. The base class adds a separator after the items added here.
    if (column >= 0 && column < GetColumnCount())
        menu.AppendMenu(MF_STRING, header_menu::kGroupBy,
                        u"Group by: " + GetHeaderCtrl()->ItemText(column));
    if (IsGroupViewEnabled())
        menu.AppendMenu(MF_STRING, header_menu::kDisableGrouping, u"Disable grouping");
    CReportGrid::BuildHeaderMenu(menu, column);
}

bool CReportGridGroups::OnHeaderMenuCommand(UINT command, int column)
{
    switch (command)
    {
    case header_menu::kGroupBy:
        GroupRowsByColumn(column);
        return true;
    case header_menu::kDisableGrouping:
        // Scrolls to the first row before the groups go.
        EnsureVisible(0);
        DisableGrouping();
        return true;
    default:
        return CReportGrid::OnHeaderMenuCommand(command, column);
    }
}

void CReportGridGroups::OnContextMenu(POINT screenPoint)
{
    // The keyboard point (-1, -1) and any click off a group header go to the base handler.
    if (screenPoint != POINT{-1, -1} && IsGroupViewEnabled())
    {
        POINT client = screenPoint;
        if (ScreenToClient(Handle(), client))
            if (const int groupId = GroupAtPoint(client); groupId >= 0)
            {
                // The grid takes focus before its group menu opens, as the base handler does for
                // its own menus.
                if (Handle() && GetFocus() != Handle())
                    SetFocus(Handle());
                OnContextMenuGroup(screenPoint, groupId);
                return;
            }
    }
    CReportGrid::OnContextMenu(screenPoint);
}

void CReportGridGroups::OnContextMenuGroup(POINT screenPoint, int groupId)
{
    CMenu menu;
    menu.CreatePopupMenu();
    // Check items are offered only where rows have check boxes, and the separator only when
    // something precedes it.
    if (GetExtendedStyle() & LVS_EX_CHECKBOXES)
    {
        const std::u16string headerText = GroupHeaderText(groupId);
        menu.AppendMenu(MF_STRING, group_menu::kCheckGroup, u"Check group: " + headerText);
        menu.AppendMenu(MF_STRING, group_menu::kUncheckGroup, u"Uncheck group: " + headerText);
    }
    if (GroupStatesSupported())
    {
        if (menu.GetMenuItemCount() > 0)
            menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, group_menu::kExpandAll, u"Expand all groups");
        menu.AppendMenu(MF_STRING, group_menu::kCollapseAll, u"Collapse all groups");
        menu.AppendMenu(MF_STRING, group_menu::kDisableGrouping, u"Disable grouping");
    }
    // TrackMenu gives 0 for an empty menu, a dismissal or a grid destroyed while the menu ran,
    // which ends up in default.
    switch (TrackMenu(menu, screenPoint))
    {
    case group_menu::kCheckGroup:
        CheckGroupRows(groupId, true);
        break;
    case group_menu::kUncheckGroup:
        CheckGroupRows(groupId, false);
        break;
    case group_menu::kExpandAll:
        ExpandAllGroups();
        break;
    case group_menu::kCollapseAll:
        CollapseAllGroups();
        break;
    case group_menu::kDisableGrouping:
        DisableGrouping();
        break;
    default:
        break;
    }
}

void CReportGridGroups::OnContextMenuGrid(POINT screenPoint)
{
    // Without group view there is no empty-area menu.
    if (!GroupStatesSupported())
        return;
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, empty_area_menu::kExpandAll, u"Expand all groups");
    menu.AppendMenu(MF_STRING, empty_area_menu::kCollapseAll, u"Collapse all groups");
    menu.AppendMenu(MF_STRING, empty_area_menu::kDisableGrouping, u"Disable grouping");
    switch (TrackMenu(menu, screenPoint))
    {
    case empty_area_menu::kExpandAll:
        ExpandAllGroups();
        break;
    case empty_area_menu::kCollapseAll:
        CollapseAllGroups();
        break;
    case empty_area_menu::kDisableGrouping:
        DisableGrouping();
        break;
    default:
        break;
    }
}
