// The report grid: a list view whose every column carries a column trait
// (drawing, state, hidden columns with their saved place and width) and
// whose rows are drawn through a row trait; one cell of the focused row can
// hold the focus; the column layout is kept in a column-state section.
// The user sorts by a header click (where the header items are buttons and
// the column is sortable), shows and hides columns, switches column profiles
// and resets the layout from the header menu, moves the focus cell with
// Left and Right, finds rows by typing, copies the selection, and edits
// the cells of editing columns in place (a click, F2).
//
// Drawing runs through the list's custom-draw stages, which the grid
// answers itself (notification reflection). Colours of a cell come, in
// rising precedence, from the row trait, OnRowColour, the column trait and
// OnCellColour.
#pragma once

#include "gridctrl/column_trait.h"
#include "gridctrl/layout_section.h"
#include "gridctrl/row_trait.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menu.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Commands of the header menu (local to it). Column items are
// kFirstColumnItem + column index; profile items follow the columns at
// column count + kProfileItemOffset + profile index.
namespace header_menu
{
inline constexpr platform::UINT kGroupBy = 3;
inline constexpr platform::UINT kDisableGrouping = 4;
inline constexpr platform::UINT kResetColumns = 5;
inline constexpr platform::UINT kFirstColumnItem = 6;
inline constexpr platform::UINT kProfileItemOffset = 7;
} // namespace header_menu

class CReportGrid : public platform::CListCtrl
{
public:
    CReportGrid();
    ~CReportGrid() override;

    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;

    virtual void SetBaseRowTrait(std::unique_ptr<CRowTrait> trait);
    virtual void ScrollColumnIntoView(int column);
    // Sizes a column to its cells (and its heading when `includeHeader`).
    virtual bool FitColumnWidth(int column, bool includeHeader);
    // Widens a column whose caption does not fit the width it was given: a
    // screen font wider than the one the widths were made for still shows
    // every caption whole. Never narrows it.
    void WidenToCaption(int column);
    virtual void ShowSortIndicator(int column, bool ascending);
    virtual bool SetColumnShown(int column, bool show);
    virtual bool IsColumnShown(int column) const;
    virtual bool IsColumnResizable(int column) const;
    virtual bool IsColumnAlwaysShown(int column) const;
    virtual bool IsColumnNeverShown(int column) const;
    // The first shown column in display order, or -1.
    virtual int FirstShownColumn() const;
    // Every shown column, in display order.
    std::vector<int> ShownColumns() const;
    // Column 0: empty title, never shown. Returns its index (0) or -1.
    virtual int AddHiddenFirstColumn();
    virtual void AttachColumnTrait(int column, std::unique_ptr<CColumnTrait> trait);
    // Adds a column (alignment 0 left, 1 right); without a trait it gets a
    // CColumnTraitText. Returns the column index or -1.
    virtual int AddColumn(int position, std::u16string_view title, int alignment, int width,
                          int dataIndex, std::unique_ptr<CColumnTrait> trait = nullptr);
    // Columns inserted or deleted directly get or lose their trait too
    // (a CColumnTraitText for a new one).
    using CListCtrl::InsertColumn;
    int InsertColumn(int index, const platform::LVCOLUMN& column) override;
    bool DeleteColumn(int column) override;
    virtual CColumnTrait* ColumnTraitAt(int column) const;
    virtual int ColumnTraitCount() const { return static_cast<int>(columnTraits.size()); }
    virtual void SetFocusColumn(int column);
    virtual CColumnTrait* CellTraitAt(int row, int column) const;

    // Column state. The grid owns a section bound with ownership.
    virtual void BindColumnState(std::unique_ptr<CLayoutSection> section);
    virtual void BindColumnState(CLayoutSection& section);
    virtual void RestoreColumnState(CLayoutSection& section);
    virtual void StoreColumnState(CLayoutSection& section);
    virtual void ResetColumnState();
    virtual void SwitchColumnProfile(std::u16string_view profile);
    CLayoutSection* ColumnState() const { return columnState; }

    // Display callbacks; true when they supplied a value.
    virtual bool OnCellText(int row, int column, std::u16string& text);
    virtual bool OnCellImage(int row, int column, int& image);
    virtual bool OnCellTooltip(int row, int column, std::u16string& text);
    virtual bool OnCellColour(int row, int column, platform::COLORREF& textColour,
                              platform::COLORREF& backColour);
    virtual bool OnCellFont(int row, int column, platform::CellFont& font);
    virtual bool OnRowColour(int row, platform::COLORREF& textColour,
                             platform::COLORREF& backColour);
    virtual bool OnRowFont(int row, platform::CellFont& font);

    // The custom-draw steps of a row and of a cell.
    virtual void OnCustomDrawRow(platform::NMLVCUSTOMDRAW& draw, platform::LRESULT& result);
    virtual void OnCustomDrawCell(platform::NMLVCUSTOMDRAW& draw, platform::LRESULT& result);

    // Report mode, selection always shown, full-row select, header drag and
    // drop, grid lines, sub-item images, double buffering, tooltips.
    virtual void ApplyCreateStyle();

    // Sorts the rows by a column through its trait's CompareRows; false for
    // a virtual list or a column without a trait.
    virtual bool SortByColumn(int column, bool ascending);
    // The text Ctrl+C copies: the focus cell's text when one row is
    // selected and a focus cell is set; otherwise a line of the shown
    // columns' titles and a line per selected row, columns in display order
    // joined by tabs, lines by CR LF. Empty when no row is selected.
    virtual std::u16string SelectionText() const;
    // Puts SelectionText on the clipboard; false when no row is selected or
    // the clipboard refused it (it is then left as it was).
    virtual bool CopySelectionToClipboard();
    // The first row from `startRow` to the end, then from row 0, whose text
    // in `column` starts with `prefix` (letter case aside); -1 for none.
    virtual int FindRowByPrefix(int column, std::u16string_view prefix, int startRow) const;
    // Moves the focus cell to the previous (< 0) or next shown column.
    virtual void StepFocusColumn(int direction);
    // In-cell editing. BeginCellEdit opens the editor of a cell (at a
    // client `point`, or (-1, -1) from the keyboard) through the cell's
    // trait, tells the parent LVN_BEGINLABELEDIT (an answer of 1 refuses
    // the edit) and gives the editor the focus; it returns the editor, or
    // nullptr when none opened. An editor ends with LVN_ENDLABELEDIT, which
    // the grid handles first (an accepted text goes into the cell) and then
    // lets through to the parent. At most one editor is open.
    virtual platform::Window* BeginCellEdit(int row, int column, platform::POINT point);
    // Whether a click on a cell starts an edit: 0 no, 1 edit, 2 the click
    // was on the cell's image. Never with Ctrl or Shift held or on a locked
    // cell; otherwise the cell's trait decides.
    virtual int OnEditClick(int row, int column, platform::POINT point, bool doubleClick);
    // The cell's trait makes its editor; nothing for a locked cell.
    virtual std::shared_ptr<platform::Window> OnCreateEditor(int row, int column,
                                                             platform::POINT point);
    // An edit of the cell ended (result: the end notification's item, or
    // nullptr when the edit was refused): the trait's end hook runs. True
    // when the result carries a text or an image.
    virtual bool OnEditDone(int row, int column, platform::Window* editor,
                            const platform::LVITEM* result);
    // The open editor, nullptr when none.
    platform::Window* OpenEditor() const { return openEditor.get(); }
    // An editor whose window has closed: the grid lets go of the object.
    void ReleaseEditor(const platform::Window& editor);

    // The context menu at a screen point ((-1, -1): from the keyboard),
    // and where it goes: the keyboard, the header (with the column under
    // the point, -1 for none), the area without rows, or a cell.
    virtual void OnContextMenu(platform::POINT screenPoint);
    virtual void OnContextMenuKeyboard(platform::POINT screenPoint);
    virtual void OnContextMenuHeader(platform::POINT screenPoint, int column);
    virtual void OnContextMenuGrid(platform::POINT screenPoint);
    virtual void OnContextMenuCell(platform::POINT screenPoint, int row, int column);
    // The items of the header menu for a click on `column`, and the action
    // of a chosen command (run after the menu has closed); true when the
    // command was one of the menu's.
    virtual void BuildHeaderMenu(platform::CMenu& menu, int column);
    virtual bool OnHeaderMenuCommand(platform::UINT command, int column);

    int FocusColumn() const { return focusColumn; }
    int FocusedColumn() const override { return focusColumn; }
    int SortColumn() const { return sortColumn; }
    bool SortAscending() const { return sortAscending; }
    const std::u16string& EmptyText() const { return emptyText; }
    void SetEmptyText(std::u16string text);
    bool IsEmptyTextShowing() const { return emptyTextShowing; }
    bool IsVisualStyleMode() const { return visualStyleMode; }
    CRowTrait& BaseRowTrait() const { return *baseRowTrait; }
    // The font cells are drawn in when no callback gives one (none: the
    // window's).
    const std::optional<platform::CellFont>& CellFontOverride() const { return cellFont; }
    void SetCellFont(std::optional<platform::CellFont> font);

    static constexpr int kTipMaxChars = 79;

protected:
    bool OnNotifyReflect(platform::NMHDR& hdr, platform::LRESULT& result) override;
    // Header notifications; true when answered (in `result`).
    virtual bool OnHeaderNotify(platform::NMHEADER& header, platform::LRESULT& result);
    virtual void OnLeftButtonDown(platform::WPARAM keys, platform::POINT point);
    virtual void OnDestroyGrid();
    // The end of an edit as the grid handles it; false lets the parent
    // hear of it.
    virtual bool OnEndLabelEdit(platform::NMLVDISPINFO& info);
    // Ends an open edit by taking the focus from its editor (accepting).
    void EndOpenEdit();
    // A click on a header item: sorts by a sortable column, toggling the
    // direction on the sorted one.
    virtual void OnColumnClick(int column);
    // A key; true when the grid used it up (the list does not see it).
    virtual bool OnGridKeyDown(platform::UINT key);
    // A typed character: type-to-find in the focus column.
    virtual void OnGridChar(char16_t character);
    // Shows `menu` at a screen point and returns the command chosen (0:
    // none, or the grid went away meanwhile).
    platform::UINT TrackMenu(const platform::CMenu& menu, platform::POINT screenPoint);
    // Sizes every shown column to its cells, storing the layout once.
    void FitAllColumns();

    // Puts a new display order in place in which one column moved; the
    // places of hidden columns stay among the same neighbours.
    void ApplyDisplayOrder(const std::vector<int>& newOrder, int movedColumn);
    void SyncPlaces();
    void ResetPlaces() { places = GetColumnOrderArray(); }
    // A width change made by the grid itself, past the header rules.
    void SetColumnWidthInternal(int column, int width);
    void StoreLayout();
    int HiddenColumnCount() const;

    int focusColumn = -1;
    int sortColumn = -1;
    bool sortAscending = false;
    std::u16string emptyText = u"There are no items to show in this view.";
    bool emptyTextShowing = true;
    bool visualStyleMode = false;
    int tipMaxWidth = 32767;

    // Type-to-find: the text so far, the calendar second of the last
    // character, how often a lone first character was typed again, and the
    // column and row of the last search.
    struct IncrementalSearch
    {
        std::u16string text;
        std::time_t lastTime = -1;
        int repeats = 0;
        int column = -1;
        int row = -1;
    };
    IncrementalSearch search;

private:
    std::vector<std::unique_ptr<CColumnTrait>> columnTraits;
    // Every column in the order it would show if all were shown: a hidden
    // column keeps its place here among the shown ones.
    std::vector<int> places;
    std::unique_ptr<CRowTrait> baseRowTrait;
    CLayoutSection* columnState = nullptr;
    std::unique_ptr<CLayoutSection> ownedColumnState;
    std::optional<platform::CellFont> cellFont;
    // The open editor, and ended ones until their windows have closed.
    std::shared_ptr<platform::Window> openEditor;
    std::vector<std::shared_ptr<platform::Window>> closingEditors;
    int trackingColumn = -1;
    bool internalWidthChange = false;
};

// Appends a cell's text to a tab-separated table line: a tab or line break
// of its own becomes a blank, so that it cannot split the cell into other
// columns or rows.
void AppendTableCell(std::u16string& out, std::u16string_view text);
