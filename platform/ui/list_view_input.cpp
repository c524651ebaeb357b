// Mouse and keyboard of the list view: clicks select and notify the
// parent, the arrow and page keys move the focus (in group view through
// the rows as shown), Space ticks check boxes, group headers collapse.
#include "platform/ui/list_view.h"

#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"

#include <algorithm>
#include <vector>

namespace platform
{

// Builds the record every click notification carries and sends it to the parent. lParam takes the
// row's stored data, or 0 when the row is -1 or out of range. Ctrl and Shift in the mouse key
// flags become LVKF_CONTROL and LVKF_SHIFT; LVKF_ALT is never set here.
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
    // A press above the body, but not above the window, belongs to the header. Left presses and
    // double-clicks go to it with the point repacked into lParam. Right presses are dropped.
    // Nothing reaches the list's selection or the parent.
    if (point.y < BodyTop() && point.y >= 0)
    {
        if (message != WM_RBUTTONDOWN)
            header.WindowProc(message, keys, MakePointParam(point.x, point.y));
        return;
    }
    // Focus moves first, so the paint pass that follows the selection change draws with the
    // focused highlight colours.
    if (Handle() && GetFocus() != Handle())
        SetFocus(Handle());
    LVHITTESTINFO hit{.pt = point};
    const int row = SubItemHitTest(hit);
    const bool control = (keys & MK_CONTROL) != 0;
    const bool shift = (keys & MK_SHIFT) != 0;
    const bool single = (GetStyle() & LVS_SINGLESEL) != 0;
    // A press on a group band handles the group and still reports NM_CLICK or NM_RCLICK, with row
    // and column -1. A double-click on a band is reported as NM_CLICK, not NM_DBLCLK.
    if (hit.flags & LVHT_EX_GROUP_HEADER)
    {
        OnGroupHeaderClick(message, hit);
        NotifyClick(message == WM_RBUTTONDOWN ? NM_RCLICK : NM_CLICK, -1, -1, point, keys);
        return;
    }
    // Only a single left press on the check box flips it. The selection branches below then run as
    // for any other press on the row.
    if (row >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) && message == WM_LBUTTONDOWN)
        SetCheck(row, !GetCheck(row));
    if (row < 0)
    {
        // A plain press on empty space clears the selection. With Ctrl or Shift held, or with the
        // right button, the selection stays as it is.
        if (!control && !shift && message != WM_RBUTTONDOWN)
            SelectOnly(-1);
    }
    else if (message == WM_RBUTTONDOWN)
    {
        // Right-clicking a row that is already selected keeps the whole multi-row selection.
        // Right-clicking an unselected row selects only that row.
        if (!GetItemState(row, LVIS_SELECTED))
            SelectOnly(row);
        FocusRow(row);
        selectionMark = row;
    }
    else if (control && !single && !shift)
    {
        // Ctrl+click flips one row's selected bit and leaves the others alone. With Shift also
        // held, the press goes to the range branch instead; in single-selection style it falls
        // through to a plain select.
        SetItemState(row, GetItemState(row, LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
        FocusRow(row);
        selectionMark = row;
    }
    else if (shift && !single && ValidRow(selectionMark))
    {
        // The range runs as the rows are shown: in group view through the
        // groups, collapsed ones left out.
        std::vector<char> inRange(rows.size(), 0);
        if (groupView)
        {
            const std::vector<int>& order = Layout().order;
            // Example: order {4, 0, 3, 1}, mark at row 0 and a click on row 1 put rows 0, 3 and 1
            // in the range. If either row is missing from the order, nothing is put in the range.
            const auto mark = std::find(order.begin(), order.end(), selectionMark);
            const auto clicked = std::find(order.begin(), order.end(), row);
            if (mark != order.end() && clicked != order.end())
                for (auto it = std::min(mark, clicked); it <= std::max(mark, clicked); ++it)
                    inRange[static_cast<std::size_t>(*it)] = 1;
        }
        else
        {
            // Example: mark at row 7 and a click on row 3 select rows 3 to 7 inclusive, whichever
            // end the click was at.
            for (int each = std::min(selectionMark, row); each <= std::max(selectionMark, row);
                 ++each)
                inRange[static_cast<std::size_t>(each)] = 1;
        }
        // Rows outside the range are cleared unless Ctrl is held, so Ctrl+Shift adds the range to
        // the existing selection.
        for (int each = 0; each < GetItemCount(); ++each)
        {
            if (inRange[static_cast<std::size_t>(each)])
                SetItemState(each, LVIS_SELECTED, LVIS_SELECTED);
            else if (!control)
                SetItemState(each, 0, LVIS_SELECTED);
        }
        // The anchor in selectionMark stays put, so each further Shift press measures its range
        // from the same row.
        FocusRow(row);
    }
    else
    {
        SelectOnly(row);
        FocusRow(row);
        selectionMark = row;
    }
    // A press on empty space is reported too, with row -1.
    const UINT code = message == WM_RBUTTONDOWN     ? NM_RCLICK
                      : message == WM_LBUTTONDBLCLK ? NM_DBLCLK
                                                    : NM_CLICK;
    NotifyClick(code, row, hit.iSubItem, point, keys);
    // A double-click on a row sends LVN_ITEMACTIVATE after NM_DBLCLK. A double-click on empty
    // space sends only NM_DBLCLK.
    if (message == WM_LBUTTONDBLCLK && row >= 0)
        NotifyClick(LVN_ITEMACTIVATE, row, hit.iSubItem, point, keys);
}

void CListCtrl::OnGroupHeaderClick(UINT message, const LVHITTESTINFO& hit)
{
    if (message == WM_RBUTTONDOWN)
        return;
    const UINT state = GetGroupState(hit.iGroup, LVGS_COLLAPSIBLE | LVGS_COLLAPSED);
    // The collapse button toggles the group on a single press. Elsewhere on the band, only a
    // double-click toggles; its first press has already selected the group's rows. Only the
    // LVGS_COLLAPSED bit is rewritten.
    if ((state & LVGS_COLLAPSIBLE) &&
        ((hit.flags & LVHT_EX_GROUP_COLLAPSE) || message == WM_LBUTTONDBLCLK))
    {
        SetGroupState(hit.iGroup, LVGS_COLLAPSED, state ^ LVGS_COLLAPSED);
        return;
    }
    // A click on the band selects the group's rows.
    if (GetStyle() & LVS_SINGLESEL)
        return;
    // Rows are scanned in index order, so the focus goes to the group's lowest-indexed row, not to
    // its first row on screen.
    int firstRow = -1;
    for (int row = 0; row < GetItemCount(); ++row)
    {
        const bool inGroup = rows[static_cast<std::size_t>(row)].groupId == hit.iGroup;
        if (inGroup && firstRow < 0)
            firstRow = row;
        // SetItemState is called only for rows whose selected bit must change. Every other row is
        // left untouched.
        if (inGroup != (GetItemState(row, LVIS_SELECTED) != 0))
            SetItemState(row, inGroup ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    // For a group with no rows, the selection is cleared but focus and anchor stay where they
    // were.
    if (firstRow >= 0)
    {
        FocusRow(firstRow);
        selectionMark = firstRow;
    }
}

// Returns the row `step` places from `from` in display order, clamped to the first and last shown
// rows. Example: 10 shown rows, `from` at position 8, step 5 gives position 13, clamped to 9.
// Returns -1 if nothing is shown. A `from` not in the order (-1, or a row in a collapsed group)
// yields the first shown row whatever the step.
int CListCtrl::StepInDisplayOrder(int from, int step) const
{
    const std::vector<int>& order = Layout().order;
    if (order.empty())
        return -1;
    const auto at = std::find(order.begin(), order.end(), from);
    if (at == order.end())
        return order.front();
    const int position = static_cast<int>(at - order.begin()) + step;
    return order[static_cast<std::size_t>(
        std::clamp(position, 0, static_cast<int>(order.size()) - 1))];
}

void CListCtrl::ToggleChecks()
{
    // Without a valid focused row, Space does nothing, even over a selection.
    if (!ValidRow(focusedRow))
        return;
    // The focused row's new state goes to every selected row too.
    const bool check = !GetCheck(focusedRow);
    SetCheck(focusedRow, check);
    for (int row = 0; row < GetItemCount(); ++row)
        if (row != focusedRow && GetItemState(row, LVIS_SELECTED))
            SetCheck(row, check);
}

void CListCtrl::OnKeyDown(UINT key)
{
    // An empty list ignores every key, Space included.
    if (rows.empty())
        return;
    if (key == VK_SPACE)
    {
        if (extendedStyle & LVS_EX_CHECKBOXES)
            ToggleChecks();
        return;
    }
    const int current = focusedRow;
    // A page is one row fewer than the rows per page, and at least 1. Example: 20 rows per page
    // gives 19.
    const int page = std::max(1, GetCountPerPage() - 1);
    int target = current;
    if (groupView)
    {
        // Rows in the order they are shown, collapsed groups left out.
        const std::vector<int>& order = Layout().order;
        // When no row is shown (every group collapsed), the key is ignored and the selection
        // stays.
        if (order.empty())
            return;
        switch (key)
        {
        case VK_UP:
            target = StepInDisplayOrder(current, -1);
            break;
        case VK_DOWN:
            target = StepInDisplayOrder(current, 1);
            break;
        case VK_HOME:
            target = order.front();
            break;
        case VK_END:
            target = order.back();
            break;
        case VK_PRIOR:
            target = StepInDisplayOrder(current, -page);
            break;
        case VK_NEXT:
            target = StepInDisplayOrder(current, page);
            break;
        default:
            // Keys other than the navigation keys leave before the selection is touched.
            return;
        }
    }
    else
    {
        switch (key)
        {
        case VK_UP:
            // With no focused row (-1), Up and Down both go to row 0. Page Up then goes to 0 and
            // Page Down to row page - 1.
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
            target = std::max(0, current - page);
            break;
        case VK_NEXT:
            target = std::min(GetItemCount() - 1, current + page);
            break;
        default:
            return;
        }
    }
    // Every navigation key replaces the whole selection with the target row, with no Shift
    // extension, and moves the anchor there too.
    SelectOnly(target);
    FocusRow(target);
    selectionMark = target;
    EnsureVisible(target);
}

} // namespace platform
