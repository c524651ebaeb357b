// The simulated services' market status: FinnHub's
// /api/v1/stock/market-status and AlphaVantage's MARKET_STATUS, from New
// York's calendar (weekdays: pre-market from 04:00, the session 09:30 to
// 16:00, post-market to 20:00; no holidays) unless the configuration names
// a session.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace quotesim
{

// `session` "" (the calendar), "open", "closed", "pre-market" or
// "post-market"; `holiday` the holiday's name or "".
std::string FinnHubMarketStatusJson(std::time_t now, std::string_view session,
                                    std::string_view holiday);
std::string AlphaVantageMarketStatusJson(std::time_t now, std::string_view session);

// The moment a stale symbol's data is for: four days before `now`, so that
// its quote is older than any last close.
std::time_t StaleMoment(std::time_t now);

} // namespace quotesim
