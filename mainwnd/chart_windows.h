// The main dialog's chart windows: opened from the quote grid ("Chart
// SYMBOL..." in a cell's context menu, or Ctrl+H), several at once, each a
// top-level window of its own placed where the user left the last one.
// They read the quote history (history.sqlite in the data folder) and fetch
// a symbol's daily series when asked, through the services' allowance
// gates.
#pragma once

#include "chart/chart_window.h"
#include "mainwnd/history/history_store.h"
#include "mainwnd/history_fetch.h"
#include "settings/app_settings.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ChartWindows final
{
public:
    // What the grid shows of a row: the symbol and the quote's figures.
    struct Row
    {
        std::u16string symbol;
        bool comment = false;
        std::optional<double> paid;
        std::optional<double> last;
        std::optional<double> change;
        std::optional<double> high52;
        std::optional<double> low52;
    };
    using RowOf = std::function<std::optional<Row>(std::u16string_view symbol)>;

    // Source 0 asks FinnHub, 1 AlphaVantage (the main dialog's data source).
    ChartWindows(const AppSettings& settings, std::function<int()> source, RowOf rowOf,
                 std::filesystem::path historyFile = "history.sqlite");
    ~ChartWindows();
    ChartWindows(const ChartWindows&) = delete;
    ChartWindows& operator=(const ChartWindows&) = delete;

    // Opens a chart window for the row (a new one each time); nullptr
    // when it could not be created.
    chart::CChartWnd* Open(const Row& row);
    // Closes every chart window (the main window closes).
    void CloseAll();
    std::vector<chart::CChartWnd*> Windows() const;

    // The history the charts read: the one given, else its own opened at
    // first use.
    history::HistoryStore& History();
    void UseHistory(history::HistoryStore* shared) { sharedStore = shared; }

    // Fetches daily series for the windows' "Fetch history".
    HistoryFetcher& Fetcher() { return fetcher; }

private:
    chart::ChartInput Load(std::u16string_view symbol);
    void StartFetch(chart::CChartWnd& window);
    // An open window of the symbol other than `besides`.
    chart::CChartWnd* WindowOf(std::u16string_view symbol,
                               const chart::CChartWnd* besides = nullptr) const;

    std::function<int()> dataSource;
    RowOf rowOf;
    std::filesystem::path historyFile;
    std::unique_ptr<history::HistoryStore> store;
    history::HistoryStore* sharedStore = nullptr;
    std::vector<std::unique_ptr<chart::CChartWnd>> windows;
    HistoryFetcher fetcher;
    // Work queued for later asks this whether the object is still there.
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
};
