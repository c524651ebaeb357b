// The grid's keyboard: the focus cell moves with Left and Right, Ctrl+A
// selects every row, Ctrl+C copies, Ctrl and keypad plus sizes the columns
// to their cells, F2 and Space open a cell's editor, and typed characters
// find rows by the start of their text in the focus column.
#include "gridctrl/report_grid.h"

#include "platform/ui/clock.h"
#include "platform/ui/input.h"

#include <algorithm>

using namespace platform;

namespace
{

// Seconds of the calendar clock after which typing starts a new search.
constexpr std::time_t kSearchPause = 2;

bool ControlHeld()
{
    return GetKeyState(static_cast<int>(VK_CONTROL)) < 0;
}

} // namespace

bool CReportGrid::OnGridKeyDown(UINT key)
{
    // A key with Ctrl held ends the search in progress: Ctrl with a letter
    // reaches the grid as a key, not as a character.
    if (ControlHeld())
        search.text.clear();
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    switch (key)
    {
    case VK_SPACE:
        // A cell with an image: the image's own handling, at its corner.
        if (!ControlHeld() && !(GetExtendedStyle() & LVS_EX_CHECKBOXES) && focused >= 0 &&
            focusColumn >= 0 && (GetExtendedStyle() & LVS_EX_SUBITEMIMAGES) &&
            GetItemImage(focused, focusColumn) != -1)
        {
            RECT image;
            if (GetSubItemRect(focused, focusColumn, image, LVIR_ICON))
                BeginCellEdit(focused, focusColumn, POINT{image.left, image.top});
        }
        return false;
    case VK_LEFT:
        StepFocusColumn(-1);
        return true;
    case VK_RIGHT:
        StepFocusColumn(1);
        return true;
    case 'A':
        if (ControlHeld() && !(GetStyle() & LVS_SINGLESEL))
            SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        return false;
    case 'C':
        if (ControlHeld())
            CopySelectionToClipboard();
        return false;
    case VK_ADD:
        if (ControlHeld())
            FitAllColumns();
        return false;
    case VK_F2:
        if (focused >= 0 && focusColumn >= 0)
            BeginCellEdit(focused, focusColumn, POINT{-1, -1});
        return false;
    default:
        return false;
    }
}

void CReportGrid::FitAllColumns()
{
    // One store of the layout for the lot, not one per column.
    CLayoutSection* const attached = columnState;
    columnState = nullptr;
    SetRedraw(false);
    for (int column = 0; column < GetColumnCount(); ++column)
        if (IsColumnShown(column))
            FitColumnWidth(column, false);
    columnState = attached;
    StoreLayout();
    SetRedraw(true);
}

void CReportGrid::StepFocusColumn(int direction)
{
    std::vector<int> shown;
    for (int column : GetColumnOrderArray())
        if (IsColumnShown(column))
            shown.push_back(column);
    const auto at = std::find(shown.begin(), shown.end(), focusColumn);
    if (direction < 0)
    {
        if (at == shown.end() || at == shown.begin())
            focusColumn = -1;
        else
            focusColumn = *std::prev(at);
    }
    else if (at == shown.end())
    {
        focusColumn = FirstShownColumn();
    }
    else if (std::next(at) != shown.end())
    {
        focusColumn = *std::next(at);
    }
    if (focusColumn >= 0)
        ScrollColumnIntoView(focusColumn);
    const int row = GetNextItem(-1, LVNI_FOCUSED);
    RedrawItems(row, row);
}

int CReportGrid::FindRowByPrefix(int column, std::u16string_view prefix, int startRow) const
{
    const int count = GetItemCount();
    const auto matches = [&](int row)
    {
        const std::u16string cellText = GetItemText(row, column);
        return cellText.size() >= prefix.size() &&
               CompareTextNoCase(std::u16string_view(cellText).substr(0, prefix.size()), prefix) ==
                   0;
    };
    const int start = std::clamp(startRow, 0, count);
    for (int row = start; row < count; ++row)
        if (matches(row))
            return row;
    for (int row = 0; row < start; ++row)
        if (matches(row))
            return row;
    return -1;
}

void CReportGrid::OnGridChar(char16_t character)
{
    if (focusColumn <= 0)
        return;
    if (ControlHeld())
    {
        search.text.clear();
        return;
    }
    if (character < u' ')
        return;
    const std::time_t now = CurrentClock().WallTime();
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    if (search.lastTime < 0 || now - search.lastTime >= kSearchPause ||
        search.column != focusColumn || search.row != focused)
    {
        search.text.clear();
        search.repeats = 0;
    }
    if (search.text.size() == 1 && search.text[0] == character)
    {
        // The same letter again steps to the next row that starts with it.
        ++search.repeats;
    }
    else
    {
        if (!search.text.empty())
            search.text.append(static_cast<std::size_t>(search.repeats), search.text.back());
        search.repeats = 0;
        search.text.push_back(character);
    }
    search.lastTime = now;
    search.column = focusColumn;
    const int start = search.text.size() == 1 ? focused + 1 : std::max(focused, 0);
    const int found = FindRowByPrefix(focusColumn, search.text, start);
    if (found < 0)
        return;
    SetItemState(-1, 0, LVIS_SELECTED);
    SetItemState(found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetSelectionMark(found);
    EnsureVisible(found);
    search.row = found;
}
