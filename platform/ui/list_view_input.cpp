// Mouse and keyboard of the list view: clicks select and notify the
// parent, the arrow and page keys move the focus.
#include "platform/ui/list_view.h"

#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"

#include <algorithm>

namespace platform
{

void CListCtrl::NotifyClick(UINT code, int row, int column, POINT point, WPARAM keys)
{
    NMITEMACTIVATE click{.hdr = {.code = code},
                         .iItem = row,
                         .iSubItem = column,
                         .ptAction = point,
                         .lParam = ValidRow(row) ? rows[static_cast<std::size_t>(row)].data : 0,
                         .uKeyFlags = ((keys & MK_CONTROL) ? LVKF_CONTROL : 0u) |
                                      ((keys & MK_SHIFT) ? LVKF_SHIFT : 0u)};
    NotifyParent(click.hdr);
}

void CListCtrl::DefaultButtonDown(UINT message, WPARAM keys, POINT point)
{
    if (point.y < BodyTop() && point.y >= 0)
    {
        if (message != WM_RBUTTONDOWN)
            header.WindowProc(message, keys, MakePointParam(point.x, point.y));
        return;
    }
    if (Handle() && GetFocus() != Handle())
        SetFocus(Handle());
    LVHITTESTINFO hit{.pt = point};
    const int row = SubItemHitTest(hit);
    const bool control = (keys & MK_CONTROL) != 0;
    const bool shift = (keys & MK_SHIFT) != 0;
    const bool single = (GetStyle() & LVS_SINGLESEL) != 0;
    if (row < 0)
    {
        if (!control && !shift && message != WM_RBUTTONDOWN)
            SelectOnly(-1);
    }
    else if (message == WM_RBUTTONDOWN)
    {
        if (!GetItemState(row, LVIS_SELECTED))
            SelectOnly(row);
        FocusRow(row);
        selectionMark = row;
    }
    else if (control && !single && !shift)
    {
        SetItemState(row, GetItemState(row, LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
        FocusRow(row);
        selectionMark = row;
    }
    else if (shift && !single && ValidRow(selectionMark))
    {
        const int from = std::min(selectionMark, row);
        const int to = std::max(selectionMark, row);
        for (int each = 0; each < GetItemCount(); ++each)
        {
            const bool inRange = each >= from && each <= to;
            if (inRange)
                SetItemState(each, LVIS_SELECTED, LVIS_SELECTED);
            else if (!control)
                SetItemState(each, 0, LVIS_SELECTED);
        }
        FocusRow(row);
    }
    else
    {
        SelectOnly(row);
        FocusRow(row);
        selectionMark = row;
    }
    const UINT code = message == WM_RBUTTONDOWN     ? NM_RCLICK
                      : message == WM_LBUTTONDBLCLK ? NM_DBLCLK
                                                    : NM_CLICK;
    NotifyClick(code, row, hit.iSubItem, point, keys);
    if (message == WM_LBUTTONDBLCLK && row >= 0)
        NotifyClick(LVN_ITEMACTIVATE, row, hit.iSubItem, point, keys);
}

void CListCtrl::OnKeyDown(UINT key)
{
    if (rows.empty())
        return;
    const int current = focusedRow;
    int target = current;
    switch (key)
    {
    case VK_UP:
        target = current < 0 ? 0 : std::max(0, current - 1);
        break;
    case VK_DOWN:
        target = current < 0 ? 0 : std::min(GetItemCount() - 1, current + 1);
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = GetItemCount() - 1;
        break;
    case VK_PRIOR:
        target = std::max(0, current - std::max(1, GetCountPerPage() - 1));
        break;
    case VK_NEXT:
        target = std::min(GetItemCount() - 1, current + std::max(1, GetCountPerPage() - 1));
        break;
    default:
        return;
    }
    SelectOnly(target);
    FocusRow(target);
    selectionMark = target;
    EnsureVisible(target);
}

} // namespace platform
