// The addresses of the quote services' requests, the request options the
// main dialog hands to the engine, and the messages for a missing key.
#pragma once

#include "http/request_options.h"

#include <ctime>
#include <string>
#include <string_view>

inline constexpr std::u16string_view kFinnHubHost = u"https://finnhub.io";
inline constexpr std::u16string_view kAlphaVantageHost = u"https://www.alphavantage.co";

// True for the empty text (a text of blanks is not blank).
inline bool IsBlank(std::u16string_view text)
{
    return text.empty();
}

// Symbols and keys go into the addresses as they are, without escaping.
std::u16string FinnHubQuoteUrl(std::u16string_view symbol, std::u16string_view key);
std::u16string FinnHubCandleUrl(std::u16string_view symbol, std::u16string_view key,
                                std::time_t from, std::time_t to);
// FinnHub's basic financials, which give the 52-week range to keys that
// are refused candles.
std::u16string FinnHubMetricUrl(std::u16string_view symbol, std::u16string_view key);
bool IsFinnHubMetricUrl(std::u16string_view url);
std::u16string AlphaVantageDailyUrl(std::u16string_view symbol, std::u16string_view key);
// Whether the US market trades: FinnHub's market status, AlphaVantage's
// list of markets.
std::u16string FinnHubMarketStatusUrl(std::u16string_view key);
std::u16string AlphaVantageMarketStatusUrl(std::u16string_view key);

// A GET of `url` with no range, no user agent of its own, no extra headers
// and no engine time-out.
HttpRequestOptions QuoteRequestOptions(std::u16string url);

// The span of a 52-week candle request, from the local clock at `now`: `to`
// is today's local midnight; `from` is `to` broken down as UTC, a year
// earlier at hour 0 (minute and second kept), read back as local standard
// time.
struct CandleRange
{
    std::time_t from = 0;
    std::time_t to = 0;
};
CandleRange FiftyTwoWeekRange(std::time_t now);

// The messages for a blank key, with the service's sign-up address.
// The index header's FinnHub message writes the address with its scheme.
std::u16string FinnHubKeyBlankMessage(bool withScheme);
std::u16string AlphaVantageKeyBlankMessage();
// FinnHub refused the key (401): where to check it and where to get one.
std::u16string FinnHubKeyRefusedMessage();
// Added to a failure for an index symbol ("^DJI") that a free key may not
// ask for (403).
inline constexpr std::u16string_view kIndexSymbolsNeedAPlan =
    u"Index symbols such as ^DJI need a paid FinnHub plan; the funds DIA, SPY and QQQ "
    u"follow the same indexes and work as Setup's index symbols.";
bool IsFinnHubUrl(std::u16string_view url);
