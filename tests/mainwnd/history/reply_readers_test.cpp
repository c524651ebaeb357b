/*
 * Feeds sample FinnHub and AlphaVantage reply bodies to the readers, which turn them into a Reply
 * holding bars, an optional 52-week Range, or both, stamped with the arrival time. Each test first
 * checks one well-formed body field by field. It then loops over bodies that must give an empty
 * Reply: error messages, missing or zero fields, mismatched arrays, wrong value types, text that
 * is not JSON, and empty input.
 */
#include "mainwnd/history/reply_readers.h"

#include "mainwnd/history/market_time.h"

#include <gtest/gtest.h>

using namespace history;

namespace
{

// 100 seconds after the Friday close, unequal to every bar time, so a swapped time and arrival
// would show.
constexpr std::int64_t kArrived = 1797022900;
// 2026-12-11 and 2026-12-10 as New York days.
constexpr std::int64_t kDec11 = 20798;

TEST(ReplyReaders, FinnHubQuoteAtItsTradeTime)
{
    // The reader maps o, h, l and c to open, high, low and close, and takes the bar's time from t
    // rather than from the arrival time. d, dp and pc are not kept.
    const Reply reply = ReadFinnHubQuote(
        "AAPL", R"({"c":11.25,"d":1.25,"dp":12.5,"h":12.5,"l":9.75,"o":10,"pc":10,"t":1797022800})",
        kArrived);
    ASSERT_EQ(reply.bars.size(), 1u);
    EXPECT_EQ(reply.symbol, "AAPL");
    EXPECT_EQ(reply.bars[0], (Bar{1797022800, 10, 12.5, 9.75, 11.25, std::nullopt, "finnhub",
                                  kArrived, BarKind::Quote}));
    // No prices: an unknown symbol, an error, no trade time, not JSON.
    for (const char* body :
         {R"({"c":0,"d":null,"dp":null,"h":0,"l":0,"o":0,"pc":0,"t":0})", R"({"error":"x"})",
          R"({"c":5,"h":6})", R"({"c":5,"t":-3})", "<html>", "", R"({"c":"5","t":1797022800})"})
        EXPECT_TRUE(ReadFinnHubQuote("AAPL", body, kArrived).Empty()) << body;
}

TEST(ReplyReaders, AlphaVantageSeriesEveryDayAtItsClose)
{
    // The rows come newest first. The line without fields is skipped, and an empty volume becomes
    // no volume rather than zero.
    const Reply reply = ReadAlphaVantageDaily("IBM",
                                              "timestamp,open,high,low,close,volume\r\n"
                                              "2026-12-11,10,12,9,11.5,1200\r\n"
                                              "2026-12-10,9,10.5,8.5,10,900\r\n"
                                              "bad-line\r\n"
                                              "2026-12-09,9,10,8,9.5,\r\n",
                                              kArrived);
    ASSERT_EQ(reply.bars.size(), 3u);
    EXPECT_EQ(reply.bars[0], (Bar{SessionClose(kDec11), 10, 12, 9, 11.5, 1200, "alphavantage",
                                  kArrived, BarKind::Day}));
    EXPECT_EQ(reply.bars[1].time, SessionClose(kDec11 - 1));
    EXPECT_FALSE(reply.bars[2].volume);
    // Columns found by name.
    const Reply moved =
        ReadAlphaVantageDaily("IBM", "close,timestamp\n11.5,2026-12-11\n", kArrived);
    // Columns are found by header name, and any column that is missing leaves that field empty.
    ASSERT_EQ(moved.bars.size(), 1u);
    EXPECT_EQ(moved.bars[0].close, 11.5);
    EXPECT_FALSE(moved.bars[0].open);
    // A header with no rows, and AlphaVantage's JSON messages, all give an empty reply.
    for (const char* body : {"", "timestamp,open,high,low,close,volume",
                             R"({"Information":"spent"})", "{\n\"Error Message\": \"x\"\n}"})
        EXPECT_TRUE(ReadAlphaVantageDaily("IBM", body, kArrived).Empty()) << body;
}

TEST(ReplyReaders, FinnHubCandlesAndTheirRange)
{
    // Candle stamps are the start of their day, UTC.
    const std::int64_t dec10 = (kDec11 - 1) * 86400;
    // Midnight UTC of each day, which the reader turns into that day's New York session close.
    const std::int64_t dec11 = kDec11 * 86400;
    const Reply reply = ReadFinnHubCandles(
        "IBM",
        R"({"c":[10,11],"h":[12,11.5],"l":[7,10],"o":[9,10],"s":"ok","t":[)" +
            std::to_string(dec10) + "," + std::to_string(dec11) + R"(],"v":[100,200]})",
        kArrived);
    ASSERT_EQ(reply.bars.size(), 2u);
    EXPECT_EQ(reply.bars[1], (Bar{SessionClose(kDec11), 10, 11.5, 10, 11, 200, "finnhub", kArrived,
                                  BarKind::Day}));
    ASSERT_TRUE(reply.range);
    // The range takes its high of 12 and its low of 7, both from the Dec 10 candle, and is timed
    // at the last candle's close.
    EXPECT_EQ(*reply.range, (Range{SessionClose(kDec11), 12, SessionClose(kDec11 - 1), 7,
                                   SessionClose(kDec11 - 1), "finnhub", kArrived}));
    // A no_data status, arrays of different lengths, empty arrays and plain text all give an empty
    // reply.
    for (const char* body : {R"({"s":"no_data"})", R"({"c":[1,2],"t":[1]})",
                             "You don't have access to this resource.", R"({"c":[],"t":[]})"})
        EXPECT_TRUE(ReadFinnHubCandles("IBM", body, kArrived).Empty()) << body;
}

TEST(ReplyReaders, FinnHubMetricRange)
{
    const Reply reply = ReadFinnHubMetric(
        "IBM",
        R"({"metric":{"52WeekHigh":15.5,"52WeekHighDate":"2026-12-11","52WeekLow":8,)"
        R"("52WeekLowDate":"bad","beta":1},"symbol":"IBM"})",
        kArrived);
    ASSERT_TRUE(reply.range);
    EXPECT_TRUE(reply.bars.empty());
    // The metric range is timed at its arrival and carries no bars. A readable date becomes that
    // day's session close, while an unreadable one leaves the date empty but keeps the low value.
    EXPECT_EQ(*reply.range,
              (Range{kArrived, 15.5, SessionClose(kDec11), 8, std::nullopt, "finnhub", kArrived}));
    // An empty metric object, a metric given as an array, an empty body and an error body all give
    // nothing.
    for (const char* body : {R"({"metric":{}})", R"({"metric":[]})", "", R"({"error":"x"})"})
        EXPECT_TRUE(ReadFinnHubMetric("IBM", body, kArrived).Empty()) << body;
}

} // namespace
