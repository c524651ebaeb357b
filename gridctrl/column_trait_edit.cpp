/*
 * Opens the in-place text editor of an editing column. OnEditClick decides whether a click starts
 * an edit. CreateEditor then chooses between the text editor and the image column's handling: the
 * text editor serves the keyboard and points in the cell's label area. CreateTextEditor places the
 * editor over the label rectangle, sets its alignment, margins and text limit, and fills it with
 * the cell's text. It gets the window itself from CreateEditorWindow. Both creation steps are
 * virtual, so a derived column can supply another window and keep this placement.
 */
#include "gridctrl/column_trait_edit.h"

#include "gridctrl/cell_editor_text.h"
#include "gridctrl/report_grid.h"
#include "platform/ui/dialog_template.h"

#include <algorithm>

using namespace platform;

namespace
{
// Window metrics: a thin border and a sunken edge.
constexpr int kBorderWidth = 1;
constexpr int kEdgeWidth = 2;
// The text margins of the editor by alignment.
constexpr int kLeftMargin = 4;
constexpr int kRightMargin = 7;
constexpr int kCheckBoxLeftMargin = 1;

// The height of one line of text in the grid's cell font (the dialog
// font's line height when the grid has none of its own).
int LineHeight(const CReportGrid& grid)
{
    // A font override with a height of 0 or less counts as no override.
    const std::optional<CellFont>& font = grid.CellFontOverride();
    if (font && font->height > 0)
        return font->height;
    // Otherwise 8 vertical dialog units, converted to pixels for the current dialog font.
    return DialogUnitsToPixelsY(8);
}
} // namespace

int CColumnTraitEdit::OnEditClick(CReportGrid& grid, int row, int column, POINT point,
                                  bool doubleClick)
{
    // Cells outside the grid never answer 1 here, but they are still passed on to the image
    // column's decision.
    const bool valid =
        row >= 0 && row < grid.GetItemCount() && column >= 0 && column < grid.GetColumnCount();
    // A double click never answers 1 here. It reaches only the image column, which may still
    // answer 2 for a click on the cell's image. Example: with editOnFirstClick false and focus
    // column 3, a single click in column 3 of the focused row answers 1, while the same click in
    // column 2 falls through.
    if (valid && !doubleClick &&
        (editOnFirstClick ||
         (grid.GetNextItem(-1, LVNI_FOCUSED) == row && grid.FocusColumn() == column)))
        return 1;
    return CColumnTraitImage::OnEditClick(grid, row, column, point, doubleClick);
}

std::shared_ptr<Window> CColumnTraitEdit::CreateEditor(CReportGrid& grid, int row, int column,
                                                       POINT point)
{
    // (-1, -1) is the keyboard's point: there is no hit test, and the text editor opens at once.
    if (point.x == -1 && point.y == -1)
        return CreateTextEditor(grid, row, column);
    RECT text;
    // The right and bottom edges are exclusive, the same rule the image hit test uses.
    if (grid.GetSubItemRect(row, column, text, LVIR_LABEL) && point.x >= text.left &&
        point.x < text.right && point.y >= text.top && point.y < text.bottom)
        return CreateTextEditor(grid, row, column);
    // Any other point, such as one on the cell's image, goes to the image column, which may step
    // the image but returns no window.
    return CColumnTraitImage::CreateEditor(grid, row, column, point);
}

std::shared_ptr<Window> CColumnTraitEdit::CreateTextEditor(CReportGrid& grid, int row, int column)
{
    RECT rect;
    // With no label rectangle there is no editor.
    if (!grid.GetSubItemRect(row, column, rect, LVIR_LABEL))
        return nullptr;
    // With grid lines showing, the editor is one border width narrower, so it ends inside the
    // right grid line.
    if (grid.GetExtendedStyle() & LVS_EX_GRIDLINES)
        rect.right -= kBorderWidth;
    RECT image;
    const bool showsImage = grid.GetSubItemRect(row, column, image, LVIR_ICON) && image.Width() > 0;
    // Next to an image the editor starts one pixel further right. Without an image it reaches one
    // pixel left, except in the leftmost shown column.
    if (showsImage)
        rect.left += kBorderWidth;
    else if (column != grid.FirstShownColumn())
        rect.left -= kBorderWidth;
    // The editor is at least one text line plus both edges tall. Example: a 16-pixel line gives 16
    // + 2 * 2 = 20 pixels, even in a shorter row.
    rect.bottom = std::max(rect.bottom, rect.top + LineHeight(grid) + 2 * kEdgeWidth);

    LVCOLUMN info{.mask = LVCF_FMT};
    grid.GetColumn(column, info);
    // Only the justification bits count. Centre maps to ES_CENTER and right to ES_RIGHT; anything
    // else keeps editStyle's own alignment.
    const int alignment = info.fmt & LVCFMT_JUSTIFYMASK;
    DWORD style = editStyle;
    if (alignment == LVCFMT_CENTER)
        style |= ES_CENTER;
    else if (alignment == LVCFMT_RIGHT)
        style |= ES_RIGHT;

    std::shared_ptr<CCellEditorText> editor = CreateEditorWindow(grid, row, column, style, rect);
    if (!editor)
        return nullptr;

    // Left-aligned text gets a 4-pixel left margin, right-aligned text a 7-pixel right margin, and
    // centred text no margin.
    const auto marginsFor = [&](int& left, int& right)
    {
        left = right = 0;
        if (alignment == LVCFMT_RIGHT)
            right = kRightMargin;
        else if (alignment != LVCFMT_CENTER)
            left = kLeftMargin;
    };
    int left = 0;
    int right = 0;
    // Column 0 gets only a 1-pixel left margin, whatever its alignment, when the grid shows
    // checkboxes or column 0 is not the leftmost shown column.
    if (column != 0)
        marginsFor(left, right);
    else if ((grid.GetExtendedStyle() & LVS_EX_CHECKBOXES) || grid.FirstShownColumn() != 0)
        left = kCheckBoxLeftMargin;
    else
        marginsFor(left, right);
    editor->SetMargins(left, right);
    // -1 leaves the edit control's own limit in place.
    if (maxChars != -1)
        editor->SetLimitText(maxChars);
    editor->FillText(grid.GetItemText(row, column));
    // The whole text is selected, so the first key typed replaces it.
    editor->SetSel(0, -1);
    return editor;
}

std::shared_ptr<CCellEditorText> CColumnTraitEdit::CreateEditorWindow(CReportGrid& grid, int row,
                                                                      int column, DWORD style,
                                                                      const RECT& rect)
{
    // The editor is built knowing its row and column. On a failed Create no editor is returned,
    // and CreateTextEditor then returns none as well.
    auto editor = std::make_shared<CCellEditorText>(row, column);
    // Created hidden: the grid shows it once its parent has agreed.
    if (!editor->Create(CreateParams{
            .style = (style | WS_CHILD) & ~WS_VISIBLE, .rect = rect, .parent = grid.Handle()}))
        return nullptr;
    return editor;
}
