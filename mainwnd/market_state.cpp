/*
 * Turns the two services' market-status replies into a MarketState stamped with the time it was
 * read, and answers from it whether the regular session or any trading runs and whether a quote is
 * stale. A state counts only for kValidSeconds after asOf. Once it is older, or was never read,
 * each question falls back to the Eastern-time calendar helpers of market_time.h. The tooltip text
 * combines an Eastern timestamp with a rough age.
 */
#include "mainwnd/market_state.h"

#include "mainwnd/history/market_time.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace history;

namespace
{

// Parsing with allow_exceptions false yields a discarded value for malformed text. Anything that
// is not an object becomes a null json, so callers only test is_object.
nlohmann::json ObjectOf(std::string_view body)
{
    nlohmann::json reply = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    return reply.is_object() ? reply : nlohmann::json();
}

// A missing member, or one that is not a string, reads as an empty string.
std::string StringMember(const nlohmann::json& object, const char* name)
{
    const auto member = object.find(name);
    return member != object.end() && member->is_string() ? member->get<std::string>()
                                                         : std::string();
}

// For example, (1, "day") gives "1 day ago" and (3, "hour") gives "3 hours ago".
std::string Plural(std::int64_t count, const char* unit)
{
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s") + " ago";
}

// Eastern calendar days are compared first, so a quote from 23:00 ET read at 01:00 ET is "1 day
// ago", not "2 hours ago". Within a day, 5400 seconds gives "1 hour ago". A negative age is
// clamped to 0 and reads "just now".
std::string AgeText(std::int64_t quoteTime, std::int64_t now)
{
    const std::int64_t days = EasternDay(now) - EasternDay(quoteTime);
    if (days > 0)
        return Plural(days, "day");
    const std::int64_t seconds = std::max<std::int64_t>(now - quoteTime, 0);
    if (seconds >= 3600)
        return Plural(seconds / 3600, "hour");
    if (seconds >= 60)
        return Plural(seconds / 60, "minute");
    return "just now";
}

} // namespace

MarketSession MarketState::SessionAt(std::int64_t now) const
{
    // With asOf 1000, now 2801 is 1801 seconds later, which is past the 1800 allowed, so the state
    // is Unknown. A now more than 60 seconds before asOf, from a clock set back, is Unknown too.
    if (session == MarketSession::Unknown || now - asOf > kValidSeconds || now < asOf - 60)
        return MarketSession::Unknown;
    return session;
}

std::optional<MarketState> ReadFinnHubMarketStatus(std::string_view body, std::int64_t now)
{
    const nlohmann::json reply = ObjectOf(body);
    if (!reply.is_object())
        return std::nullopt;
    const auto isOpen = reply.find("isOpen");
    if (isOpen == reply.end() || !isOpen->is_boolean())
        return std::nullopt;
    MarketState state;
    state.asOf = now;
    state.holiday = StringMember(reply, "holiday");
    const std::string session = StringMember(reply, "session");
    // The session string is tested before isOpen, so pre- and post-market win even when isOpen is
    // true. Any other string counts as Open if isOpen is true or the string is "regular", else as
    // Closed.
    if (session == "pre-market")
        state.session = MarketSession::PreMarket;
    else if (session == "post-market")
        state.session = MarketSession::PostMarket;
    else if (isOpen->get<bool>() || session == "regular")
        state.session = MarketSession::Open;
    else
        state.session = MarketSession::Closed;
    return state;
}

std::optional<MarketState> ReadAlphaVantageMarketStatus(std::string_view body, std::int64_t now)
{
    const nlohmann::json reply = ObjectOf(body);
    if (!reply.is_object())
        return std::nullopt;
    const auto markets = reply.find("markets");
    if (markets == reply.end() || !markets->is_array())
        return std::nullopt;
    for (const nlohmann::json& market : *markets)
    {
        // Only the first United States entry is used. A status other than open or closed gives
        // nothing, rather than moving on to a later entry.
        if (!market.is_object() || StringMember(market, "region") != "United States")
            continue;
        const std::string status = StringMember(market, "current_status");
        if (status != "open" && status != "closed")
            return std::nullopt;
        MarketState state;
        state.asOf = now;
        if (status == "open")
        {
            state.session = MarketSession::Open;
        }
        else
        {
            const std::int64_t day = EasternDay(now);
            state.session = MarketSession::Closed;
            // Closed on a weekday from 04:00 ET to the session open counts as PreMarket, and from
            // the close to 20:00 ET as PostMarket. Nights and weekends stay Closed. This reply
            // sets no holiday name.
            if (IsWeekday(day) && now >= EasternTimeOn(day, 4, 0) && now < SessionOpen(day))
                state.session = MarketSession::PreMarket;
            else if (IsWeekday(day) && now >= SessionClose(day) && now < EasternTimeOn(day, 20, 0))
                state.session = MarketSession::PostMarket;
        }
        return state;
    }
    return std::nullopt;
}

std::string MarketStateText(const MarketState& state, std::int64_t now)
{
    std::string text;
    // An Unknown state returns before any holiday name could be added.
    switch (state.SessionAt(now))
    {
    case MarketSession::Unknown:
        return "unknown";
    case MarketSession::Open:
        text = "US market open";
        break;
    case MarketSession::Closed:
        text = "US market closed";
        break;
    case MarketSession::PreMarket:
        text = "US pre-market";
        break;
    case MarketSession::PostMarket:
        text = "US post-market";
        break;
    }
    if (!state.holiday.empty())
        text += " (" + state.holiday + ")";
    return text;
}

// A known state answers directly; only an Unknown state falls back to the weekday calendar hours.
bool RegularSessionRuns(const MarketState& state, std::int64_t now)
{
    const MarketSession session = state.SessionAt(now);
    if (session != MarketSession::Unknown)
        return session == MarketSession::Open;
    const std::int64_t day = EasternDay(now);
    return IsWeekday(day) && now >= SessionOpen(day) && now < SessionClose(day);
}

// A known state trades in every session but Closed; an Unknown state is judged by InTradingHours.
bool MarketTrades(const MarketState& state, std::int64_t now)
{
    const MarketSession session = state.SessionAt(now);
    if (session != MarketSession::Unknown)
        return session != MarketSession::Closed;
    return InTradingHours(now);
}

bool IsQuoteStale(std::int64_t quoteTime, std::int64_t now, const MarketState& state,
                  int staleMinutes)
{
    // A negative setting counts as 0. For example, 15 minutes give a grace of 900 seconds.
    const std::int64_t grace = std::int64_t{std::max(staleMinutes, 0)} * 60;
    if (RegularSessionRuns(state, now))
        return now - quoteTime > grace;
    // A holiday has no session today: the last close is an earlier day's.
    const bool holiday = state.SessionAt(now) != MarketSession::Unknown && !state.holiday.empty();
    // With a grace of 900 and a 16:00 close, a quote stamped 15:50 is not stale but one stamped
    // 15:44 is. The holiday flag is passed only when the state is known and names a holiday.
    return quoteTime < LastSessionClose(now, holiday) - grace;
}

std::u16string StaleTooltip(std::int64_t quoteTime, std::int64_t now)
{
    const std::string text =
        "Last trade " + FormatEastern(quoteTime) + ", " + AgeText(quoteTime, now);
    return std::u16string(text.begin(), text.end());
}
