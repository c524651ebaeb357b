/*
 * Builds a chart's daily bars and intraday quotes from history rows by grouping them on
 * history::EasternDay of their time. Each day becomes one bar taken from its session row or its
 * latest quote. The newest day without a session row instead yields its quotes as intraday prices.
 * The store overload reads the symbol's series and adds the store's 52-week range to the result.
 */
#include "chart/chart_source.h"

#include "mainwnd/history/market_time.h"

#include <algorithm>
#include <map>

namespace chart
{

namespace
{

DailyBar BarOf(std::int64_t day, const history::Bar& row)
{
    // A bar keeps only its close unless all of open, high and low pass the check below.
    DailyBar bar{.day = static_cast<std::int32_t>(day), .close = row.close};
    // A quote's open, high and low only count together, and only with a
    // close inside them.
    if (row.open && row.high && row.low && *row.low <= row.close && row.close <= *row.high &&
        *row.low <= *row.open && *row.open <= *row.high)
    {
        bar.open = *row.open;
        bar.high = *row.high;
        bar.low = *row.low;
    }
    return bar;
}

} // namespace

void AddHistory(ChartInput& input, const std::vector<history::Bar>& rows)
{
    struct Day
    {
        const history::Bar* bar = nullptr;       // the day's session bar
        std::vector<const history::Bar*> quotes; // in time order
    };
    // An ordered map, so days come out oldest first whatever order the rows were in.
    std::map<std::int64_t, Day> days;
    for (const history::Bar& row : rows)
    {
        // Skips rows whose close is zero, negative or NaN.
        if (!(row.close > 0))
            continue;
        Day& day = days[history::EasternDay(row.time)];
        // A later session row for the same day replaces an earlier one.
        if (row.kind == history::BarKind::Day)
            day.bar = &row;
        else
            day.quotes.push_back(&row);
    }
    input.bars.clear();
    input.intraday.clear();
    for (auto it = days.begin(); it != days.end(); ++it)
    {
        const bool newest = std::next(it) == days.end();
        Day& day = it->second;
        // Stable, so quotes with equal times keep their row order.
        std::stable_sort(day.quotes.begin(), day.quotes.end(),
                         [](const history::Bar* a, const history::Bar* b)
                         { return a->time < b->time; });
        // A day with a session row uses that row. The newest day without one becomes intraday if
        // it has two or more quotes. Any other day uses its latest quote as its bar, so a single
        // quote today still makes a bar.
        if (day.bar)
            input.bars.push_back(BarOf(it->first, *day.bar));
        else if (newest && day.quotes.size() >= 2)
            for (const history::Bar* quote : day.quotes)
                input.intraday.push_back(quote->close);
        else if (!day.quotes.empty())
            input.bars.push_back(BarOf(it->first, *day.quotes.back()));
    }
}

void AddHistory(ChartInput& input, history::HistoryStore& store, std::string_view symbol)
{
    AddHistory(input, store.Series(symbol));
    // The store's figures only fill gaps, so 52-week values already in the input win.
    if (const std::optional<history::Range> range = store.LatestRange(symbol))
    {
        if (!input.high52 && range->high)
            input.high52 = range->high;
        if (!input.low52 && range->low)
            input.low52 = range->low;
    }
}

} // namespace chart
