/*
 * Checks the market-state helpers: reading each service's market-status reply into a MarketState,
 * the text a state gives and when it is too old to use, whether a quote is stale, whether the
 * market trades for auto refresh, and the tooltip naming the last trade. Every time is the fixed
 * Friday close plus or minus whole hours or minutes, so the weekday and session a case falls in
 * follows from its offset. States made by Known carry the moment they were read, which the text
 * and staleness checks compare with `now`.
 */
#include "mainwnd/market_state.h"

#include "mainwnd/history/market_time.h"

#include <gtest/gtest.h>

namespace
{

// Friday 2026-12-11 16:00 New York.
constexpr std::int64_t kFridayClose = 1797022800;
// Offsets from the close pick the session: -1 h is regular hours, +1 h post-market, -7 h (9:00)
// pre-market, +5 h (21:00) past the extended hours, and +24 h a Saturday.
constexpr std::int64_t kHour = 3600;

// The state's asOf is when it was read; MarketStateText treats it as unknown once it is too old.
MarketState Known(MarketSession session, std::int64_t asOf, std::string holiday = {})
{
    return MarketState{session, std::move(holiday), asOf};
}

TEST(MarketState, ReadsBothServicesReplies)
{
    struct Case
    {
        const char* body;
        MarketSession session;
        const char* holiday;
    };
    // The session field decides the session, and a holiday name with a null session reads as
    // Closed with that name; fields such as exchange, t or timezone change nothing.
    const Case finnHub[] = {
        {R"({"exchange":"US","holiday":null,"isOpen":false,"session":"pre-market","t":1,)"
         R"("timezone":"America/New_York"})",
         MarketSession::PreMarket, ""},
        {R"({"exchange":"US","holiday":null,"isOpen":true,"session":"regular"})",
         MarketSession::Open, ""},
        {R"({"holiday":null,"isOpen":false,"session":"post-market"})", MarketSession::PostMarket,
         ""},
        {R"({"holiday":"Christmas","isOpen":false,"session":null})", MarketSession::Closed,
         "Christmas"},
    };
    for (const Case& c : finnHub)
    {
        const std::optional<MarketState> state = ReadFinnHubMarketStatus(c.body, kFridayClose);
        ASSERT_TRUE(state) << c.body;
        EXPECT_EQ(state->session, c.session) << c.body;
        EXPECT_EQ(state->holiday, c.holiday);
        EXPECT_EQ(state->asOf, kFridayClose);
    }
    // An empty body, an object without isOpen, an isOpen that is not a boolean, an error object
    // and HTML each give no state rather than a guess.
    for (const char* bad : {"", "{}", R"({"isOpen":"yes"})", R"({"error":"x"})", "<html>"})
        EXPECT_FALSE(ReadFinnHubMarketStatus(bad, kFridayClose)) << bad;

    // The United Kingdom entry comes first and always says open, so the closed cases pass only if
    // the United States entry decides the answer.
    const auto alphaVantage = [](const char* status)
    {
        return std::string(R"({"endpoint":"x","markets":[{"region":"United Kingdom",)"
                           R"("current_status":"open"},{"market_type":"Equity",)"
                           R"("region":"United States","current_status":")") +
               status + R"("}]})";
    };
    // AlphaVantage says open or closed; closed in a weekday's extended hours
    // is pre- or post-market.
    struct AvCase
    {
        const char* status;
        std::int64_t now;
        MarketSession session;
    };
    const AvCase avCases[] = {
        {"open", kFridayClose - kHour, MarketSession::Open},
        {"closed", kFridayClose + kHour, MarketSession::PostMarket},
        {"closed", kFridayClose - 7 * kHour, MarketSession::PreMarket},
        {"closed", kFridayClose + 5 * kHour, MarketSession::Closed},
        {"closed", kFridayClose + 24 * kHour, MarketSession::Closed}, // Saturday
    };
    for (const AvCase& c : avCases)
    {
        const std::optional<MarketState> state =
            ReadAlphaVantageMarketStatus(alphaVantage(c.status), c.now);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->session, c.session) << c.status << " " << c.now;
    }
    // No markets, a notice in place of markets, and a current_status that is not text each give no
    // state.
    for (const char* bad : {"", R"({"markets":[]})", R"({"Information":"spent"})",
                            R"({"markets":[{"region":"United States","current_status":1}]})"})
        EXPECT_FALSE(ReadAlphaVantageMarketStatus(bad, kFridayClose)) << bad;
}

TEST(MarketState, TextsAndTheirAge)
{
    const std::int64_t now = kFridayClose;
    EXPECT_EQ(MarketStateText(Known(MarketSession::Open, now), now), "US market open");
    EXPECT_EQ(MarketStateText(Known(MarketSession::Closed, now), now), "US market closed");
    EXPECT_EQ(MarketStateText(Known(MarketSession::PreMarket, now), now), "US pre-market");
    EXPECT_EQ(MarketStateText(Known(MarketSession::PostMarket, now), now), "US post-market");
    EXPECT_EQ(MarketStateText(Known(MarketSession::Closed, now, "Christmas"), now),
              "US market closed (Christmas)");
    // A default-built state names no session and reads as unknown.
    EXPECT_EQ(MarketStateText(MarketState{}, now), "unknown");
    // A state half an hour old is no longer the market's.
    EXPECT_EQ(MarketStateText(Known(MarketSession::Open, now), now + 31 * 60), "unknown");
}

TEST(MarketState, StaleQuotes)
{
    const MarketState unknown;
    struct Case
    {
        const char* what;
        std::int64_t quoteTime;
        std::int64_t now;
        MarketState state;
        bool stale;
    };
    const std::int64_t monday = kFridayClose + 3 * 24 * kHour; // Monday 16:00
    const std::int64_t mondayMorning = monday - 5 * kHour;     // Monday 11:00, in the session
    // With a limit of 20 minutes, a quote inside a session goes stale between 19 and 21 minutes
    // old. Outside a session the last close is what counts, so Friday's close is fresh on Sunday
    // but Thursday's is not. A service's Closed or PreMarket state keeps an old close fresh. A
    // service saying Open on a Saturday still leaves it stale. A quote later than now is never
    // stale.
    const Case cases[] = {
        {"Friday's close on Sunday", kFridayClose, kFridayClose + 2 * 24 * kHour, unknown, false},
        {"Thursday's close on Sunday", kFridayClose - 24 * kHour, kFridayClose + 48 * kHour,
         unknown, true},
        {"a second before the close", kFridayClose - 1, kFridayClose + kHour, unknown, false},
        {"19 minutes old in the session", mondayMorning - 19 * 60, mondayMorning, unknown, false},
        {"21 minutes old in the session", mondayMorning - 21 * 60, mondayMorning, unknown, true},
        {"Friday's close in Monday's session", kFridayClose, mondayMorning, unknown, true},
        {"the service says closed on a Monday holiday", kFridayClose, mondayMorning,
         Known(MarketSession::Closed, mondayMorning, "Washington's Birthday"), false},
        {"the service says pre-market", kFridayClose, monday - 8 * kHour,
         Known(MarketSession::PreMarket, monday - 8 * kHour), false},
        {"the service says open, the calendar not", kFridayClose, kFridayClose + 24 * kHour,
         Known(MarketSession::Open, kFridayClose + 24 * kHour), true},
        {"a quote from the future", monday + kHour, monday, unknown, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsQuoteStale(c.quoteTime, c.now, c.state, 20), c.stale) << c.what;
}

TEST(MarketState, TradingHoursForAutoRefresh)
{
    const MarketState unknown;
    // With no known state the calendar alone decides: an hour before and after Friday's close
    // trade, Saturday does not. A known Closed state with a holiday stops trading in regular
    // hours, and a known PreMarket state counts as trading.
    EXPECT_TRUE(MarketTrades(unknown, kFridayClose - kHour));
    EXPECT_TRUE(MarketTrades(unknown, kFridayClose + kHour)); // post-market
    EXPECT_FALSE(MarketTrades(unknown, kFridayClose + 24 * kHour));
    EXPECT_FALSE(MarketTrades(Known(MarketSession::Closed, kFridayClose - kHour, "Holiday"),
                              kFridayClose - kHour));
    EXPECT_TRUE(MarketTrades(Known(MarketSession::PreMarket, kFridayClose - 7 * kHour),
                             kFridayClose - 7 * kHour));
}

TEST(MarketState, TooltipSaysTheLastTradeAndItsAge)
{
    struct Case
    {
        std::int64_t now;
        const char16_t* tip;
    };
    // The age is given in one unit: 30 s is "just now", 60 s "1 minute", 3 h "3 hours" and 48 h "2
    // days".
    const Case cases[] = {
        {kFridayClose + 2 * 24 * kHour, u"Last trade Fri 2026-12-11 16:00 ET, 2 days ago"},
        {kFridayClose + 3 * kHour, u"Last trade Fri 2026-12-11 16:00 ET, 3 hours ago"},
        {kFridayClose + 60, u"Last trade Fri 2026-12-11 16:00 ET, 1 minute ago"},
        {kFridayClose + 30, u"Last trade Fri 2026-12-11 16:00 ET, just now"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StaleTooltip(kFridayClose, c.now), c.tip);
}

} // namespace
