// The main dialog's part in the chart windows: a grid row's figures for its
// chart, and opening and closing the windows.
#include "mainwnd/brindle_dlg.h"
#include "mainwnd/chart_windows.h"

#include <optional>
#include <string>

using namespace platform;

namespace
{

// A price cell as a number; nothing when empty or not a positive number.
std::optional<double> CellNumber(const myGridCtrl& grid, int row, int column)
{
    const std::u16string text = grid.GetItemText(row, column);
    if (text.empty())
        return std::nullopt;
    const std::string narrow(text.begin(), text.end());
    char* end = nullptr;
    const double value = std::strtod(narrow.c_str(), &end);
    if (end == narrow.c_str() || *end != '\0' || value != value)
        return std::nullopt;
    return value;
}

std::optional<double> Positive(std::optional<double> value)
{
    return value && *value > 0 ? value : std::nullopt;
}

ChartWindows::Row RowOf(const myGridCtrl& grid, int row)
{
    using namespace quote_grid;
    ChartWindows::Row chartRow{.symbol = grid.GetItemText(row, kSymbol),
                               .comment = grid.IsCommentRow(row)};
    if (chartRow.comment)
        return chartRow;
    chartRow.paid = Positive(CellNumber(grid, row, kPaid));
    chartRow.last = Positive(CellNumber(grid, row, kLast));
    if (chartRow.last)
        chartRow.change = CellNumber(grid, row, kChange);
    chartRow.high52 = Positive(CellNumber(grid, row, kHigh52));
    chartRow.low52 = Positive(CellNumber(grid, row, kLow52));
    return chartRow;
}

} // namespace

ChartWindows& CBrindleDlg::Charts()
{
    if (!charts)
        charts = std::make_unique<ChartWindows>(
            settings, [this] { return dataSourceCombo.GetCurSel(); },
            [this](std::u16string_view symbol) -> std::optional<ChartWindows::Row>
            {
                for (int row = 0; row < quoteGrid.GetItemCount(); ++row)
                    if (quoteGrid.GetItemText(row, quote_grid::kSymbol) == symbol)
                        return RowOf(quoteGrid, row);
                return std::nullopt;
            });
    // The charts read the history the replies are kept in, when there is one,
    // and fetch through the same allowance gates as the batches.
    charts->UseHistory(historyStore);
    charts->Fetcher().UseGates(&fhGate, &avGate);
    return *charts;
}

void CBrindleDlg::OpenChart(int row)
{
    if (row < 0 || row >= quoteGrid.GetItemCount())
        return;
    Charts().Open(RowOf(quoteGrid, row));
}

void CBrindleDlg::CloseCharts()
{
    if (charts)
        charts->CloseAll();
}
