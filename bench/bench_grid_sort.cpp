// Sorting and grouping the quote grid's 5,000 rows by a column of numbers
// and by a column of text, and the paint pass over the visible rows
// afterwards. Goals: a sort or a grouping under 10 ms, the repaint under
// 2 ms.
#include "platform/profile/profile_store.h"
#include "quotes/quote_grid.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

using namespace platform;
using namespace quote_grid;

namespace
{

constexpr int kRows = 5000;

std::string SymbolName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "S%04d", i);
    return name;
}

// A portfolio of 5,000 entries in an order unlike any column's, each with
// a stored quote line; prices in 97 steps, 30 prices paid, a few notes.
DataStore MakeStore()
{
    DataStore store;
    store.folioLines.push_back("1|FOLIO|Main||");
    for (int row = 0; row < kRows; ++row)
    {
        const int symbol = (row * 7919) % kRows;
        const double last = 10 + (symbol % 97) * 0.37;
        char line[160];
        std::snprintf(line, sizeof line, "%s|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|14:07:09|03/05/2021|%s",
                      SymbolName(symbol).c_str(), last - 1, last + 1, last, (symbol % 7) - 3.0,
                      last - 5, last + 6, symbol % 5 == 0 ? "1.5" : "");
        store.symbolLines.push_back(line);
        static const char* const notes[] = {"Core", "Income", "Speculative", "Watch", ""};
        store.folioLines.push_back("1|SEC|" + SymbolName(symbol) + "|" +
                                   std::to_string(5 + row % 30) + "|" + notes[row % 5]);
    }
    return store;
}

// Sums what is painted, so that nothing can be left out.
class SummingTarget final : public PaintTarget
{
public:
    void Cell(const PaintedCell& cell) override
    {
        sum += cell.textColour ^ cell.backColour ^ static_cast<COLORREF>(cell.text.size());
        ++cells;
    }
    void GroupHeader(int id, const RECT&, std::u16string_view text, UINT) override
    {
        sum += static_cast<std::uint64_t>(id) + text.size();
    }
    std::uint64_t sum = 0;
    std::uint64_t cells = 0;
};

// The quote grid in a window of 1,200 by 800 pixels (38 rows visible),
// filled once.
class QuoteGridBench
{
public:
    QuoteGridBench()
    {
        SetAppProfile(
            std::make_unique<ProfileStore>(std::filesystem::path{}, u"HKEY_CURRENT_USER"));
        grid.Create(
            CreateParams{.style = LVS_REPORT | LVS_SHOWSELALWAYS, .rect = RECT{0, 0, 1200, 800}});
        grid.SetupQuoteGrid();
        grid.FillQuoteGrid(store, 1);
    }
    ~QuoteGridBench()
    {
        grid.Destroy();
        SetAppProfile(nullptr);
    }

    const DataStore store = MakeStore();
    myGridCtrl grid;
};

const char* ColumnName(int column)
{
    switch (column)
    {
    case kLast:
        return "Last";
    case kPaid:
        return "Paid";
    case kSymbol:
        return "Symbol";
    default:
        return "Notes";
    }
}

// Each pass sorts the other way round, so that every pass moves the rows.
void BM_SortQuoteGrid(benchmark::State& state)
{
    QuoteGridBench bench;
    const int column = static_cast<int>(state.range(0));
    const bool numeric = state.range(1) != 0;
    static_cast<CColumnTraitText*>(bench.grid.ColumnTraitAt(column))->numericSort = numeric;
    bool ascending = true;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.grid.SortByColumn(column, ascending));
        ascending = !ascending;
    }
    state.SetLabel(std::string(ColumnName(column)) + (numeric ? " as numbers" : " as text"));
}
BENCHMARK(BM_SortQuoteGrid)
    ->Args({kLast, 1})
    ->Args({kLast, 0})
    ->Args({kSymbol, 0})
    ->Args({kNotes, 0})
    ->Unit(benchmark::kMillisecond);

void BM_GroupQuoteGrid(benchmark::State& state)
{
    QuoteGridBench bench;
    const int column = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.grid.GroupRowsByColumn(column));
        // The rows laid out under their groups, as the next paint needs.
        benchmark::DoNotOptimize(bench.grid.ContentHeight());
    }
    state.counters["groups"] = bench.grid.GetGroupCount();
    state.SetLabel(ColumnName(column));
}
BENCHMARK(BM_GroupQuoteGrid)
    ->Arg(kPaid)
    ->Arg(kLast)
    ->Arg(kSymbol)
    ->Arg(kNotes)
    ->Unit(benchmark::kMillisecond);

// A click on the grouped column's header: the groups change places.
void BM_SortGroups(benchmark::State& state)
{
    QuoteGridBench bench;
    const int column = static_cast<int>(state.range(0));
    bench.grid.GroupRowsByColumn(column);
    bool ascending = true;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bench.grid.SortByColumn(column, ascending));
        ascending = !ascending;
    }
    state.counters["groups"] = bench.grid.GetGroupCount();
    state.SetLabel(ColumnName(column));
}
BENCHMARK(BM_SortGroups)->Arg(kLast)->Arg(kSymbol)->Unit(benchmark::kMillisecond);

// The paint pass over what the window shows, after a sort (0) or grouped
// by a column (its number), scrolled half-way down.
void BM_RepaintVisibleRows(benchmark::State& state)
{
    QuoteGridBench bench;
    const int groupedBy = static_cast<int>(state.range(0));
    if (groupedBy == 0)
        bench.grid.SortByColumn(kLast, true);
    else
        bench.grid.GroupRowsByColumn(groupedBy);
    bench.grid.SetItemState(2500, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    bench.grid.SetFocusColumn(kLast);
    bench.grid.EnsureVisible(2500);
    SummingTarget target;
    for (auto _ : state)
    {
        bench.grid.Paint(&target);
        benchmark::DoNotOptimize(target.sum);
    }
    state.counters["cells"] =
        static_cast<double>(target.cells) / static_cast<double>(state.iterations());
    state.SetLabel(groupedBy == 0 ? "sorted" : std::string("grouped by ") + ColumnName(groupedBy));
}
BENCHMARK(BM_RepaintVisibleRows)->Arg(0)->Arg(kPaid)->Arg(kSymbol)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
