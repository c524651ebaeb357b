// The quote history on a file that holds ten years of daily bars for 99
// symbols and a week of quotes every five minutes: storing a 100-day series
// for each of the 99 symbols (one transaction per reply, as a batch stores
// them; goal under 50 ms), one FinnHub quote (the cost a reply adds to the
// message loop; goal well under 16 ms), and reading one symbol's ten years
// back (goal under 5 ms). The file's size is printed once filled.
#include "mainwnd/history/history_store.h"
#include "mainwnd/history/market_time.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace history;

constexpr int kSymbols = 99;
constexpr int kYears = 10;
// Friday 2026-12-11 16:00 New York.
constexpr std::int64_t kNow = 1797022800;

std::string Symbol(int i)
{
    return "SYM" + std::to_string(i);
}

std::vector<std::int64_t> Weekdays(std::int64_t lastDay, int count)
{
    std::vector<std::int64_t> days;
    for (std::int64_t day = lastDay; static_cast<int>(days.size()) < count; --day)
        if (IsWeekday(day))
            days.insert(days.begin(), day);
    return days;
}

Reply DailySeries(int symbol, const std::vector<std::int64_t>& days, std::int64_t arrived)
{
    Reply reply{Symbol(symbol), {}, {}};
    reply.bars.reserve(days.size());
    double price = 50 + symbol;
    for (std::int64_t day : days)
    {
        price *= 1.0 + ((day * 7919 + symbol) % 21 - 10) / 1000.0;
        reply.bars.push_back(Bar{SessionClose(day), price * 0.99, price * 1.01, price * 0.98, price,
                                 1000000 + day % 1000, std::string(kAlphaVantage), arrived,
                                 BarKind::Day});
    }
    return reply;
}

// A file filled once for all benchmarks of the run.
class FilledFile
{
public:
    FilledFile()
    {
        char pattern[] = "/tmp/brindle-bench-history-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        folder = pattern;
        store = std::make_unique<HistoryStore>(folder / "history.sqlite");
        const std::int64_t today = EasternDay(kNow);
        const std::vector<std::int64_t> days = Weekdays(today, kYears * 261);
        for (int s = 0; s < kSymbols; ++s)
            store->Store(DailySeries(s, days, kNow), kNow);
        // The last week's quotes, every five minutes of each session.
        for (std::int64_t day : Weekdays(today, 5))
            for (int s = 0; s < kSymbols; ++s)
            {
                Reply quotes{Symbol(s), {}, {}};
                for (std::int64_t t = SessionOpen(day); t <= SessionClose(day); t += 300)
                    quotes.bars.push_back(Bar{t, 10, 11, 9, 10.5, std::nullopt,
                                              std::string(kFinnHub), t, BarKind::Quote});
                store->Store(quotes, kNow);
            }
        std::uintmax_t bytes = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            bytes += entry.file_size();
        std::printf("history.sqlite for %d symbols over %d years and a week of quotes: %.1f MB\n",
                    kSymbols, kYears, static_cast<double>(bytes) / 1e6);
    }
    ~FilledFile()
    {
        store.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    HistoryStore& Store() { return *store; }

private:
    fs::path folder;
    std::unique_ptr<HistoryStore> store;
};

FilledFile& File()
{
    static FilledFile file;
    return file;
}

void BM_StoreHundredDaysOf99Symbols(benchmark::State& state)
{
    HistoryStore& store = File().Store();
    std::vector<Reply> replies;
    const std::vector<std::int64_t> days = Weekdays(EasternDay(kNow), 100);
    for (int s = 0; s < kSymbols; ++s)
        replies.push_back(DailySeries(s, days, kNow));
    for (auto _ : state)
        for (const Reply& reply : replies)
            if (!store.Store(reply, kNow))
                state.SkipWithError("store failed");
}
BENCHMARK(BM_StoreHundredDaysOf99Symbols)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StoreOneQuote(benchmark::State& state)
{
    HistoryStore& store = File().Store();
    std::int64_t t = kNow;
    for (auto _ : state)
    {
        Reply reply{
            "SYM1",
            {Bar{++t, 10, 11, 9, 10.5, std::nullopt, std::string(kFinnHub), t, BarKind::Quote}},
            {}};
        if (!store.Store(reply, t))
            state.SkipWithError("store failed");
    }
}
BENCHMARK(BM_StoreOneQuote)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadTenYearsOfOneSymbol(benchmark::State& state)
{
    HistoryStore& store = File().Store();
    std::size_t rows = 0;
    for (auto _ : state)
    {
        const std::vector<Bar> bars = store.Series("SYM42", kNow - kYears * 365 * 86400LL, kNow);
        rows = bars.size();
        benchmark::DoNotOptimize(bars.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ReadTenYearsOfOneSymbol)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
