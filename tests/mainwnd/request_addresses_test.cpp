// The request addresses and the 52-week span.
#include "mainwnd/request_addresses.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{

// Values are joined in as given, with no percent-encoding: "AT&T" adds a bare "&" and spaces stay.
TEST(RequestAddresses, SymbolsAndKeysGoInAsTheyAre)
{
    EXPECT_EQ(FinnHubQuoteUrl(u"AT&T", u"k y"),
              u"https://finnhub.io/api/v1/quote?symbol=AT&T&token=k y");
    EXPECT_EQ(FinnHubCandleUrl(u"IBM", u"key", 1584140400, 1615762800),
              u"https://finnhub.io/api/v1/stock/candle?symbol=IBM&resolution=D&from=1584140400&to="
              u"1615762800&token=key");
    EXPECT_EQ(AlphaVantageDailyUrl(u"BRK B", u"key"),
              u"https://www.alphavantage.co/query?function=TIME_SERIES_DAILY&datatype=csv&apikey="
              u"key&symbol=BRK B");
    // Apart from the url, every option is left at zero or empty.
    const HttpRequestOptions options = QuoteRequestOptions(u"https://finnhub.io/x");
    EXPECT_EQ(options.url, u"https://finnhub.io/x");
    EXPECT_EQ(options.verb, 0);
    EXPECT_EQ(options.rangeStart, 0);
    EXPECT_EQ(options.userAgent, u"");
    EXPECT_EQ(options.headers, u"");
    EXPECT_EQ(options.timeoutMs, 0u);
}

// `to` is local midnight today; `from` is `to` read as UTC, a year back at
// hour 0, read again as local time: 366 days earlier one hour east of UTC
// over a leap day, 365 five hours west.
TEST(RequestAddresses, FiftyTwoWeekSpanFollowsTheLocalClock)
{
    struct Case
    {
        const char* zone;
        std::time_t now;
        std::time_t to;
        std::time_t from;
    };
    constexpr std::time_t kMarch15Noon = 1615809600; // 2021-03-15 12:00 UTC
    const Case cases[] = {
        {"CET-1", kMarch15Noon, 1615762800, 1584140400},     // 03-14 23:00 and 2020-03-13 23:00
        {"EST5", kMarch15Noon, 1615784400, 1584248400},      // 03-15 05:00 and 2020-03-15 05:00
        {"UTC0", kMarch15Noon, 1615766400, 1584230400},      // plain midnights
        {"UTC0", 4102444800 + 3600, 4102444800, 4070908800}, // 2100: past 32 bits
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zone);
        // tzset is called after TZ changes so the local-time functions use the new zone.
        testing_support::ScopedEnv zone("TZ", c.zone);
        tzset();
        const CandleRange range = FiftyTwoWeekRange(c.now);
        EXPECT_EQ(range.to, c.to);
        EXPECT_EQ(range.from, c.from);
    }
    // Runs once ScopedEnv has put TZ back, so later tests see the original zone.
    tzset();
}

TEST(RequestAddresses, BlankKeyMessagesNameTheSignUpPages)
{
    EXPECT_EQ(
        FinnHubKeyBlankMessage(false),
        u"FinnHub API Key is Blank.  (use Setup)\n\nGet your Free Key at:\nfinnhub.io/register");
    EXPECT_EQ(FinnHubKeyBlankMessage(true), u"FinnHub API Key is Blank.  (use Setup)\n\nGet your "
                                            u"Free Key at:\nhttps://finnhub.io/register");
    EXPECT_EQ(AlphaVantageKeyBlankMessage(),
              u"AlphaVantage API Key is Blank.  (use Setup)\n\nGet your Free Key "
              u"at:\nhttps://www.alphavantage.co/support/#api-key");
    // Only the empty string is blank. A single space is not.
    EXPECT_TRUE(IsBlank(u""));
    EXPECT_FALSE(IsBlank(u" "));
}

} // namespace
