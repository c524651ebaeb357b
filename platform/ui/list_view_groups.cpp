// Groups of the list view: their records, state and order.
#include "platform/ui/list_view.h"

#include <algorithm>

namespace platform
{

// The map is rebuilt lazily after GroupsChanged; it is mutable so that const lookups can rebuild
// it. An id no group uses gives -1.
int CListCtrl::FindGroup(int groupId) const
{
    // Grouping by a column of thousands of distinct values makes thousands
    // of groups: look them up by id, not by a walk.
    if (!groupIndexValid)
    {
        groupIndex.clear();
        groupIndex.reserve(groups.size());
        for (std::size_t i = 0; i < groups.size(); ++i)
            groupIndex.emplace(groups[i].info.iGroupId, static_cast<int>(i));
        groupIndexValid = true;
    }
    const auto it = groupIndex.find(groupId);
    return it == groupIndex.end() ? -1 : it->second;
}

int CListCtrl::InsertGroup(int index, const LVGROUP& group)
{
    // A group needs an id, and that id must not already be in use.
    if (!(group.mask & LVGF_GROUPID) || FindGroup(group.iGroupId) >= 0)
        return -1;
    Group stored;
    stored.info = group;
    stored.info.mask = 0;
    // Without LVGF_STATE the group starts as LVGS_NORMAL. With it, only the bits in stateMask are
    // kept.
    if (!(group.mask & LVGF_STATE))
        stored.info.state = LVGS_NORMAL;
    else
        stored.info.state = group.state & group.stateMask;
    // A negative index, or one past the end, appends the group.
    const int position = index < 0 ? GetGroupCount() : std::min(index, GetGroupCount());
    groups.insert(groups.begin() + position, std::move(stored));
    // FindGroup above has just made the map current, and an appended group shifts nothing. An
    // insertion in the middle shifts later indexes, so the map is dropped instead.
    if (position == GetGroupCount() - 1)
        groupIndex.emplace(group.iGroupId, position); // appended: the others keep their index
    else
        GroupsChanged();
    LayoutChanged();
    return position;
}

// Rows of the removed group become ungrouped, so group view stops showing them. The group's former
// index is returned.
int CListCtrl::RemoveGroup(int groupId)
{
    const int index = FindGroup(groupId);
    if (index < 0)
        return -1;
    groups.erase(groups.begin() + index);
    GroupsChanged();
    for (Row& row : rows)
        if (row.groupId == groupId)
            row.groupId = I_GROUPIDNONE;
    LayoutChanged();
    return index;
}

void CListCtrl::RemoveAllGroups()
{
    groups.clear();
    GroupsChanged();
    for (Row& row : rows)
        row.groupId = I_GROUPIDNONE;
    LayoutChanged();
}

bool CListCtrl::GetGroupInfo(int groupId, LVGROUP& group) const
{
    const int index = FindGroup(groupId);
    return index >= 0 && GetGroupInfoByIndex(index, group);
}

// Only the fields named in the caller's mask are written. The state is filtered by the caller's
// stateMask.
bool CListCtrl::GetGroupInfoByIndex(int index, LVGROUP& group) const
{
    if (index < 0 || index >= GetGroupCount())
        return false;
    const LVGROUP& stored = groups[static_cast<std::size_t>(index)].info;
    if (group.mask & LVGF_HEADER)
        group.header = stored.header;
    if (group.mask & LVGF_FOOTER)
        group.footer = stored.footer;
    if (group.mask & LVGF_SUBTITLE)
        group.subtitle = stored.subtitle;
    if (group.mask & LVGF_TASK)
        group.task = stored.task;
    if (group.mask & LVGF_DESCRIPTIONTOP)
        group.descriptionTop = stored.descriptionTop;
    if (group.mask & LVGF_DESCRIPTIONBOTTOM)
        group.descriptionBottom = stored.descriptionBottom;
    if (group.mask & LVGF_GROUPID)
        group.iGroupId = stored.iGroupId;
    if (group.mask & LVGF_STATE)
        group.state = stored.state & group.stateMask;
    if (group.mask & LVGF_ALIGN)
        group.uAlign = stored.uAlign;
    return true;
}

int CListCtrl::SetGroupInfo(int groupId, const LVGROUP& group)
{
    const int index = FindGroup(groupId);
    if (index < 0)
        return -1;
    LVGROUP& stored = groups[static_cast<std::size_t>(index)].info;
    if (group.mask & LVGF_HEADER)
        stored.header = group.header;
    if (group.mask & LVGF_FOOTER)
        stored.footer = group.footer;
    if (group.mask & LVGF_SUBTITLE)
        stored.subtitle = group.subtitle;
    if (group.mask & LVGF_TASK)
        stored.task = group.task;
    if (group.mask & LVGF_DESCRIPTIONTOP)
        stored.descriptionTop = group.descriptionTop;
    if (group.mask & LVGF_DESCRIPTIONBOTTOM)
        stored.descriptionBottom = group.descriptionBottom;
    // Bits in stateMask are replaced and the others kept. For example, COLLAPSIBLE|COLLAPSED with
    // a mask of COLLAPSED and a state of 0 leaves COLLAPSIBLE.
    if (group.mask & LVGF_STATE)
        stored.state = (stored.state & ~group.stateMask) | (group.state & group.stateMask);
    if (group.mask & LVGF_ALIGN)
        stored.uAlign = group.uAlign;
    // A new id is taken only if no group uses it; otherwise the old id stays while the other
    // fields still apply. The map is keyed by id, so it is rebuilt, and the group's rows follow
    // the new id.
    if ((group.mask & LVGF_GROUPID) && group.iGroupId != groupId && FindGroup(group.iGroupId) < 0)
    {
        stored.iGroupId = group.iGroupId;
        GroupsChanged();
        for (Row& row : rows)
            if (row.groupId == groupId)
                row.groupId = group.iGroupId;
    }
    LayoutChanged();
    // A collapsed group may leave the list shorter than its scroll.
    if (group.mask & LVGF_STATE)
        ClampScroll();
    return stored.iGroupId;
}

UINT CListCtrl::GetGroupState(int groupId, UINT mask) const
{
    const int index = FindGroup(groupId);
    return index < 0 ? 0 : groups[static_cast<std::size_t>(index)].info.state & mask;
}

// True exactly when the group exists.
bool CListCtrl::SetGroupState(int groupId, UINT mask, UINT state)
{
    return SetGroupInfo(groupId, LVGROUP{.mask = LVGF_STATE, .stateMask = mask, .state = state}) !=
           -1;
}

bool CListCtrl::EnableGroupView(bool enable)
{
    if (groupView == enable)
        return true;
    groupView = enable;
    // Rows switch between fixed steps and the group layout, so the old scroll has no meaning in
    // the new mode.
    scrollY = 0;
    LayoutChanged();
    return true;
}

int CListCtrl::GetItemGroupId(int row) const
{
    return ValidRow(row) ? rows[static_cast<std::size_t>(row)].groupId : I_GROUPIDNONE;
}

bool CListCtrl::SetItemGroupId(int row, int groupId)
{
    if (!ValidRow(row))
        return false;
    // The id is not checked against the groups. A row with an unknown id is not shown in group
    // view.
    rows[static_cast<std::size_t>(row)].groupId = groupId;
    LayoutChanged();
    return true;
}

bool CListCtrl::SortGroups(const std::function<int(int, int)>& compareIds)
{
    // A stable sort keeps equal groups in their previous order. Indexes change, so the map is
    // rebuilt.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const Group& a, const Group& b)
                     { return compareIds(a.info.iGroupId, b.info.iGroupId) < 0; });
    GroupsChanged();
    LayoutChanged();
    return true;
}

bool CListCtrl::GetGroupRect(int groupId, RECT& groupRect) const
{
    const int index = FindGroup(groupId);
    if (!groupView || index < 0)
        return false;
    const int top = Layout().groupTop[static_cast<std::size_t>(index)] + BodyTop() - scrollY;
    // The band is at least as wide as the client area, even when the columns are narrower.
    groupRect = RECT{-scrollX, top, std::max(GetClientRect().right, ContentWidth() - scrollX),
                     top + groupHeaderHeight};
    return true;
}

} // namespace platform
