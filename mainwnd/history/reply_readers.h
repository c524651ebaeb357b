// What the quote services' replies carry for the history: each reader takes
// one reply body and gives the rows to keep, or an empty Reply when the body
// carries no prices (an unknown symbol, an error, a notice).
#pragma once

#include "mainwnd/history/history_store.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace history
{

// A FinnHub /quote object (c, h, l, o, t): one intraday quote at its trade
// time `t`. Nothing without a trade time or a price.
Reply ReadFinnHubQuote(std::string_view symbol, std::string_view body, std::int64_t arrived);

// An AlphaVantage daily series in CSV (timestamp, open, high, low, close,
// volume; columns found by the header's names): one day's bar per line,
// each at its session's close.
Reply ReadAlphaVantageDaily(std::string_view symbol, std::string_view body, std::int64_t arrived);

// FinnHub daily candles (parallel arrays c, h, l, o, t, v): one day's bar
// per candle, and the 52-week figures with their dates.
Reply ReadFinnHubCandles(std::string_view symbol, std::string_view body, std::int64_t arrived);

// FinnHub basic financials: the 52-week figures and their dates, as of the
// reply's arrival.
Reply ReadFinnHubMetric(std::string_view symbol, std::string_view body, std::int64_t arrived);

} // namespace history
