/*
 * Keeps the list's strings and their data in `items`, with `current` as the selected index (LB_ERR
 * for none) and `topIndex` as the first visible row. Insertions and deletions shift `current` so
 * it keeps naming the same string, and deletions keep `topIndex` in range. Programmatic calls
 * change the list silently, while the user-facing paths (ChooseItem, DoubleClickItem and arrow
 * keys in WindowProc) select through Select and tell the parent with LBN_* codes, but only when
 * the LBS_NOTIFY style is set.
 */
#include "platform/ui/list_box.h"

#include "platform/ui/input.h"

#include <algorithm>

namespace platform
{

int CListBox::AddString(std::u16string_view item)
{
    // With LBS_SORT the container picks the sorted slot; otherwise the string is appended.
    return InsertString((GetStyle() & LBS_SORT) ? items.SortedPosition(item) : GetCount(), item);
}

int CListBox::InsertString(int index, std::u16string_view item)
{
    // The container returns the index it actually used, or LB_ERR; a selection at or after it
    // moves down one.
    index = items.Insert(index, item);
    if (index == LB_ERR)
        return LB_ERR;
    if (current >= index)
        ++current;
    NotifyChanged(WindowChange::Content);
    return index;
}

int CListBox::DeleteString(int index)
{
    if (!items.Erase(index))
        return LB_ERR;
    // Deleting the selected string leaves no selection. The return value is the remaining count,
    // and topIndex is pulled back to the last string, or 0 when the list is empty.
    if (current == index)
        current = LB_ERR;
    else if (current > index)
        --current;
    topIndex = std::clamp(topIndex, 0, std::max(GetCount() - 1, 0));
    NotifyChanged(WindowChange::Content);
    return GetCount();
}

void CListBox::ResetContent()
{
    items.Clear();
    current = LB_ERR;
    topIndex = 0;
    NotifyChanged(WindowChange::Content);
}

void CListBox::Select(int index, bool notify)
{
    // An out-of-range index means no selection. The repaint happens in every case; LBN_SELCHANGE
    // only when `notify` is set, the selection actually moved and LBS_NOTIFY is on.
    if (index < 0 || index >= GetCount())
        index = LB_ERR;
    const bool changed = index != current;
    current = index;
    NotifyChanged(WindowChange::Content);
    if (notify && changed && (GetStyle() & LBS_NOTIFY))
        NotifyParent(*this, LBN_SELCHANGE);
}

// Never notifies. SetCurSel(-1) clears the selection and returns LB_ERR.
int CListBox::SetCurSel(int index)
{
    const bool valid = index >= 0 && index < GetCount();
    Select(index, false);
    return valid ? index : LB_ERR;
}

std::u16string CListBox::GetText(int index) const
{
    return items.Text(index);
}

int CListBox::GetTextLen(int index) const
{
    return items.TextLength(index);
}

std::uintptr_t CListBox::GetItemData(int index) const
{
    return items.Data(index);
}

int CListBox::SetItemData(int index, std::uintptr_t data)
{
    return items.SetData(index, data);
}

int CListBox::FindString(int start, std::u16string_view item) const
{
    return items.Find(start, item, false);
}

int CListBox::FindStringExact(int start, std::u16string_view item) const
{
    return items.Find(start, item, true);
}

int CListBox::SetTopIndex(int index)
{
    // Index 0 is accepted on an empty list; otherwise it must name an existing string.
    if (index < 0 || (index >= GetCount() && GetCount() > 0))
        return LB_ERR;
    topIndex = index;
    NotifyChanged(WindowChange::Content);
    return 0;
}

// Acts like a user click: refused when the window cannot take input, then takes the focus (which
// may send LBN_SETFOCUS) before selecting with notification.
bool CListBox::ChooseItem(int index)
{
    if (!AcceptsInput(*this) || index < 0 || index >= GetCount())
        return false;
    if (GetFocus() != Handle())
        SetFocus(Handle());
    Select(index, true);
    return true;
}

// LBN_DBLCLK follows any LBN_SELCHANGE that ChooseItem sent.
bool CListBox::DoubleClickItem(int index)
{
    if (!ChooseItem(index))
        return false;
    if (GetStyle() & LBS_NOTIFY)
        NotifyParent(*this, LBN_DBLCLK);
    return true;
}

LRESULT CListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_GETDLGCODE:
        // Asks the dialog to leave arrow keys and characters to the list.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    {
        const int count = GetCount();
        int next = current;
        switch (wParam)
        {
        case VK_DOWN:
            // With no selection both Down and Up go to the first string. Targets outside the list,
            // such as Up from 0 or End on an empty list, are ignored.
            next = current == LB_ERR ? 0 : current + 1;
            break;
        case VK_UP:
            next = current == LB_ERR ? 0 : current - 1;
            break;
        case VK_HOME:
            next = 0;
            break;
        case VK_END:
            next = count - 1;
            break;
        default:
            return Window::WindowProc(message, wParam, lParam);
        }
        if (next >= 0 && next < count)
            Select(next, true);
        return 0;
    }
    case WM_SETFOCUS:
        if (GetStyle() & LBS_NOTIFY)
            NotifyParent(*this, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (GetStyle() & LBS_NOTIFY)
            NotifyParent(*this, LBN_KILLFOCUS);
        return 0;
    default:
        break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

} // namespace platform
