// A grid on a parent window, with four visible columns after the hidden
// column 0, and a paint target that records every painted cell.
#pragma once

#include "gridctrl/report_grid_groups.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace grid_testing
{

using namespace platform;

// One recorded cell. The text is copied into an owned string, so the record stays valid after the
// paint call returns.
struct Painted
{
    std::u16string text;
    COLORREF textColour = 0;
    COLORREF backColour = 0;
    RECT rect;
};

// Records what the grid paints. Each cell is keyed by (row, sub-item), and a cell painted twice
// keeps only its last paint. Every focus rectangle is kept, in order.
class RecordingTarget : public PaintTarget
{
public:
    void Cell(const PaintedCell& cell) override
    {
        cells[{cell.row, cell.subItem}] =
            Painted{std::u16string(cell.text), cell.textColour, cell.backColour, cell.rect};
    }
    void FocusRect(const RECT& rect) override { focusRects.push_back(rect); }
    // Only the last empty-area text is kept; its rectangle is ignored.
    void EmptyText(std::u16string_view text, const RECT&) override { empty = std::u16string(text); }
    // map::at throws std::out_of_range for a cell that was never painted, so check Has first when
    // a cell may be absent.
    const Painted& At(int row, int column) const { return cells.at({row, column}); }
    bool Has(int row, int column) const { return cells.count({row, column}) != 0; }

    std::map<std::pair<int, int>, Painted> cells;
    std::vector<RECT> focusRects;
    std::u16string empty;
};

// A grid whose colour callbacks a test sets.
class TestGrid : public CReportGridGroups
{
public:
    // Each override returns false while the test has left its callback empty; otherwise it returns
    // the callback's answer.
    bool OnRowColour(int row, COLORREF& fore, COLORREF& back) override
    {
        return rowColour && rowColour(row, fore, back);
    }
    bool OnCellColour(int row, int column, COLORREF& fore, COLORREF& back) override
    {
        return cellColour && cellColour(row, column, fore, back);
    }
    bool OnCellText(int row, int column, std::u16string& shown) override
    {
        return cellText && cellText(row, column, shown);
    }
    std::function<bool(int, COLORREF&, COLORREF&)> rowColour;
    std::function<bool(int, int, std::u16string&)> cellText;
    std::function<bool(int, int, COLORREF&, COLORREF&)> cellColour;
};

inline const std::vector<std::u16string> kTitles{u"A", u"B", u"C", u"D"};
inline const std::vector<int> kWidths{60, 70, 80, 90};

class GridTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parent must exist before CreateGrid, which passes parent.Handle() as the grid's
        // parent.
        parent.Create(CreateParams{.rect = RECT{0, 0, 800, 600}});
        CreateGrid(grid);
    }

    void CreateGrid(TestGrid& target)
    {
        target.Create(CreateParams{.style = WS_CHILD | WS_VISIBLE | LVS_REPORT,
                                   .rect = RECT{0, 0, 500, 24 + 10 * 20},
                                   .parent = parent.Handle(),
                                   .id = 1001});
        target.ModifyExtendedStyle(LVS_EX_FULLROWSELECT, 0);
        // The hidden column takes index 0, so the four AddColumn calls fill indexes 1 to 4, each
        // titled kTitles[i] and kWidths[i] wide.
        target.AddHiddenFirstColumn();
        for (int i = 0; i < 4; ++i)
            target.AddColumn(i + 1, kTitles[static_cast<std::size_t>(i)], 0,
                             kWidths[static_cast<std::size_t>(i)], i + 1);
    }

    // Each column gets its title plus the row's last digit, for example row 12 in column 3 gives
    // "C2", so texts repeat every ten rows.
    void AddRows(int count)
    {
        for (int row = 0; row < count; ++row)
        {
            grid.InsertItem(row, u"r");
            for (int column = 1; column <= 4; ++column)
                grid.SetItemText(row, column,
                                 kTitles[static_cast<std::size_t>(column - 1)] +
                                     std::u16string(1, static_cast<char16_t>(u'0' + row % 10)));
        }
    }

    // Display order of the shown columns, with their widths.
    std::vector<std::pair<int, int>> Shown() const
    {
        std::vector<std::pair<int, int>> shown;
        // Walks the header's display order and drops columns that are not shown, such as the
        // hidden column 0.
        for (int column : grid.GetColumnOrderArray())
            if (grid.IsColumnShown(column))
                shown.emplace_back(column, grid.GetColumnWidth(column));
        return shown;
    }

    RecordingTarget Paint()
    {
        // A fresh target on each call, so records from earlier paints never mix in.
        RecordingTarget target;
        grid.Paint(&target);
        return target;
    }

    // Declared before grid, so the grid is destroyed first and the parent outlives it.
    Window parent;
    TestGrid grid;
};

} // namespace grid_testing
