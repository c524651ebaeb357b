/*
 * Implements a combo box's items, selection and edit field. items holds the strings and their
 * data; current is the selected index or CB_ERR and is kept pointing at the same item as others
 * are inserted and deleted; editStart and editEnd bound the edit field's selection. Text the
 * control writes itself is bracketed by settingText so OnTextChanged can tell it from text set
 * from outside. User actions (ChooseItem, TypeText, keys) go through the same calls as
 * programmatic ones and add the CBN_ notifications to the parent.
 */
#include "platform/ui/combo_box.h"

#include "platform/ui/input.h"

#include <algorithm>

namespace platform
{

int CComboBox::AddString(std::u16string_view item)
{
    // A sorted combo inserts where items.SortedPosition places the text; others append.
    return InsertString((GetStyle() & CBS_SORT) ? items.SortedPosition(item) : GetCount(), item);
}

int CComboBox::InsertString(int index, std::u16string_view item)
{
    index = items.Insert(index, item);
    // CB_ERR from the list means nothing was inserted, so nothing else changes.
    if (index == CB_ERR)
        return CB_ERR;
    // An insert at or before the selection shifts it so the same item stays selected. Example:
    // current 3, insert at 2: current becomes 4.
    if (current >= index)
        ++current;
    NotifyChanged(WindowChange::Content);
    return index;
}

int CComboBox::DeleteString(int index)
{
    if (!items.Erase(index))
        return CB_ERR;
    // Deleting the selected item leaves none selected; deleting one before it shifts it back one.
    if (current == index)
        current = CB_ERR;
    else if (current > index)
        --current;
    NotifyChanged(WindowChange::Content);
    return GetCount();
}

void CComboBox::ResetContent()
{
    items.Clear();
    current = CB_ERR;
    // settingText marks this write as the control's own, so OnTextChanged ignores it.
    settingText = true;
    SetWindowText(u"");
    settingText = false;
    editStart = editEnd = 0;
    NotifyChanged(WindowChange::Content);
}

void CComboBox::Select(int index, bool notify)
{
    if (index < 0 || index >= GetCount())
        index = CB_ERR;
    const bool changed = index != current;
    current = index;
    settingText = true;
    SetWindowText(items.Text(index));
    settingText = false;
    // After a selection the field's whole text is selected.
    editStart = 0;
    editEnd = static_cast<int>(GetWindowText().size());
    NotifyChanged(WindowChange::Content);
    // Only a call that asks for it and really moves the selection sends CBN_SELCHANGE; SetCurSel
    // never does.
    if (notify && changed)
        NotifyParent(*this, CBN_SELCHANGE);
}

int CComboBox::SetCurSel(int index)
{
    Select(index, false);
    // The index in force afterwards, CB_ERR when the one asked for was out of range.
    return current;
}

std::u16string CComboBox::GetLBText(int index) const
{
    return items.Text(index);
}

int CComboBox::GetLBTextLen(int index) const
{
    return items.TextLength(index);
}

std::uintptr_t CComboBox::GetItemData(int index) const
{
    return items.Data(index);
}

int CComboBox::SetItemData(int index, std::uintptr_t data)
{
    return items.SetData(index, data);
}

int CComboBox::FindString(int start, std::u16string_view item) const
{
    return items.Find(start, item, false);
}

int CComboBox::FindStringExact(int start, std::u16string_view item) const
{
    return items.Find(start, item, true);
}

bool CComboBox::SetEditSel(int start, int end)
{
    if (!HasEditField())
        return false;
    const int length = static_cast<int>(GetWindowText().size());
    if (start < 0)
    {
        // A negative start removes the selection, leaving the caret at its end.
        editStart = editEnd;
    }
    else
    {
        editStart = std::min(start, length);
        // A negative or too large end means the end of the text; reversed bounds are swapped.
        // Example: text of 5, SetEditSel(4, 2) gives 2 to 4.
        editEnd = end < 0 || end > length ? length : end;
        if (editStart > editEnd)
            std::swap(editStart, editEnd);
    }
    NotifyChanged(WindowChange::Content);
    return true;
}

void CComboBox::ShowDropDown(bool show)
{
    if (show == dropped)
        return;
    dropped = show;
    NotifyChanged(WindowChange::Content);
    NotifyParent(*this, show ? CBN_DROPDOWN : CBN_CLOSEUP);
}

bool CComboBox::ChooseItem(int index)
{
    // Refused, as a user's pick would be, when the control takes no input or the index is out of
    // range.
    if (!AcceptsInput(*this) || index < 0 || index >= GetCount())
        return false;
    if (GetFocus() != Handle())
        SetFocus(Handle());
    ShowDropDown(false);
    Select(index, true);
    return true;
}

bool CComboBox::TypeText(std::u16string_view typed)
{
    if (!HasEditField() || !AcceptsInput(*this))
        return false;
    if (GetFocus() != Handle())
        SetFocus(Handle());
    std::u16string edited = GetWindowText();
    // Room is the limit less the text that stays once the selection is replaced. Example: limit
    // 10, text 8, selection 2 wide: room 4, so typing 6 characters keeps the first 4.
    const int room = editLimit - (static_cast<int>(edited.size()) - (editEnd - editStart));
    typed = typed.substr(0, static_cast<size_t>(std::max(room, 0)));
    // When nothing fits or nothing was typed, the text stays and no notification goes out.
    if (typed.empty())
        return false;
    edited.replace(static_cast<size_t>(editStart), static_cast<size_t>(editEnd - editStart), typed);
    settingText = true;
    SetWindowText(std::move(edited));
    settingText = false;
    editStart = editEnd = editStart + static_cast<int>(typed.size());
    // Typed text is no chosen item, so the selection clears.
    current = CB_ERR;
    NotifyChanged(WindowChange::Content);
    NotifyParent(*this, CBN_EDITUPDATE);
    NotifyParent(*this, CBN_EDITCHANGE);
    return true;
}

void CComboBox::OnTextChanged()
{
    if (settingText)
        return;
    // Text set from outside: the field shows it, the selection stays.
    editStart = editEnd = 0;
}

LRESULT CComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS | (HasEditField() ? DLGC_HASSETSEL : 0) |
               (dropped ? DLGC_WANTALLKEYS : 0);
    case EM_SETSEL:
        SetEditSel(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_CHAR:
        // Characters below space are not typed.
        if (wParam >= 0x20 && HasEditField())
            TypeText(std::u16string(1, static_cast<char16_t>(wParam)));
        return 0;
    case WM_KEYDOWN:
        switch (wParam)
        {
        case VK_DOWN:
        case VK_UP:
        {
            const int step = wParam == VK_DOWN ? 1 : -1;
            // With nothing selected either arrow selects the first item; at either end the
            // selection stays.
            const int next = current == CB_ERR ? 0 : current + step;
            if (next >= 0 && next < GetCount())
                Select(next, true);
            return 0;
        }
        case VK_F4:
            ShowDropDown(!dropped);
            return 0;
        case VK_RETURN:
        case VK_ESCAPE:
            ShowDropDown(false);
            return 0;
        default:
            break;
        }
        break;
    case WM_SETFOCUS:
        NotifyParent(*this, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        ShowDropDown(false);
        NotifyParent(*this, CBN_KILLFOCUS);
        return 0;
    default:
        break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

} // namespace platform
