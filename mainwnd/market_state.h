// Whether the US stock market trades, as the quote services report it, and
// what that means for the age of a quote: the texts the main window shows,
// the rule for a stale quote, and the words of its tooltip.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class MarketSession
{
    Unknown,
    Open, // the regular session
    Closed,
    PreMarket,
    PostMarket,
};

struct MarketState
{
    MarketSession session = MarketSession::Unknown;
    std::string holiday; // the holiday's name, when the service gives one
    std::int64_t asOf = 0;

    // A state this old (seconds) is no longer taken as the market's.
    static constexpr std::int64_t kValidSeconds = 30 * 60;
    // The state at `now`: Unknown once it is too old.
    MarketSession SessionAt(std::int64_t now) const;
};

// FinnHub's /stock/market-status reply ("isOpen", "session", "holiday").
// Nothing for a body that is not such a reply.
std::optional<MarketState> ReadFinnHubMarketStatus(std::string_view body, std::int64_t now);

// AlphaVantage's MARKET_STATUS reply: the "markets" entry of the United
// States. It says only open or closed; closed within the pre- or
// post-market hours of a weekday counts as those.
std::optional<MarketState> ReadAlphaVantageMarketStatus(std::string_view body, std::int64_t now);

// "US market open", "US market closed", "US pre-market", "US post-market",
// with the holiday's name in brackets when there is one; "unknown" when the
// state is not known.
std::string MarketStateText(const MarketState& state, std::int64_t now);

// True while the regular session runs: by the state when it is known, else
// by New York's calendar (weekdays 09:30 to 16:00).
bool RegularSessionRuns(const MarketState& state, std::int64_t now);
// True while anything trades (pre-market, regular session, post-market).
bool MarketTrades(const MarketState& state, std::int64_t now);

// A quote for `quoteTime` is stale at `now` when it is more than
// `staleMinutes` old while the regular session runs, or, while it does not,
// more than `staleMinutes` older than the last session's close (a close
// quote stamped a second early is not stale).
bool IsQuoteStale(std::int64_t quoteTime, std::int64_t now, const MarketState& state,
                  int staleMinutes);

// "Last trade Fri 2026-12-11 16:00 ET, 2 days ago".
std::u16string StaleTooltip(std::int64_t quoteTime, std::int64_t now);
