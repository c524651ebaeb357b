// Copying the selection to the clipboard, as a spreadsheet takes it.
#include "gridctrl/report_grid.h"

#include "platform/ui/clipboard.h"

using namespace platform;

void AppendTableCell(std::u16string& out, std::u16string_view text)
{
    // Each UTF-16 unit is checked alone, so a CR LF pair becomes two blanks: "a\r\nb" gives "a
    // b".
    for (const char16_t unit : text)
        out.push_back(unit == u'\t' || unit == u'\r' || unit == u'\n' ? u' ' : unit);
}

std::u16string CReportGrid::SelectionText() const
{
    std::vector<int> selected;
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
        selected.push_back(row);
    if (selected.empty())
        return {};
    // A lone selected row with a valid focus column yields that cell's raw text, with no title
    // line and no blanking of tabs or breaks.
    if (selected.size() == 1 && focusColumn >= 0 && focusColumn < GetColumnCount())
        return GetItemText(selected.front(), focusColumn);

    const std::vector<int> shown = ShownColumns();
    std::u16string copied;
    const auto appendLine = [&](auto&& cellText)
    {
        for (std::size_t i = 0; i < shown.size(); ++i)
        {
            if (i > 0)
                copied.push_back(u'\t');
            AppendTableCell(copied, cellText(shown[i]));
        }
    };
    appendLine([this](int column) { return std::u16string(GetHeaderCtrl()->ItemText(column)); });
    for (int row : selected)
    {
        // The break goes before each row, so the text ends without a trailing CR LF; two rows give
        // three lines.
        copied.append(u"\r\n");
        appendLine([this, row](int column) { return GetItemText(row, column); });
    }
    return copied;
}

bool CReportGrid::CopySelectionToClipboard()
{
    // With no selection this returns false before the clipboard is touched.
    if (GetSelectedCount() == 0)
        return false;
    return SetClipboardText(SelectionText());
}
