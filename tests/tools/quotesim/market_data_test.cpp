// The simulated market: believable levels and moves, a series that wanders
// as a market does, and answers of the three kinds that agree.
#include "market_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr long kDay = 86400;
// A fixed moment: Wednesday 2025-06-18, 21:00 UTC.
constexpr std::time_t kNow = 1750280400;

// The closes of the trading days of the last `days` calendar days.
std::vector<double> Closes(std::string_view symbol, long days)
{
    std::vector<double> closes;
    for (const quotesim::DayBar& bar :
         quotesim::TradingDays(symbol, kNow - days * kDay, kNow, 10000))
        closes.push_back(bar.close);
    return closes;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The number after "\"name\":" in a JSON text.
double Member(const std::string& json, const std::string& name)
{
    const size_t at = json.find("\"" + name + "\":");
    EXPECT_NE(at, std::string::npos) << name;
    return std::strtod(json.c_str() + at + name.size() + 3, nullptr);
}

TEST(MarketData, LevelsAreNearTheRealOnesOverYears)
{
    struct Case
    {
        const char* symbol;
        double low;
        double high;
    };
    const Case cases[] = {
        {"AAPL", 150, 320},     {"MSFT", 300, 560},     {"NVDA", 70, 220},
        {"INTC", 14, 35},       {"KO", 50, 80},         {"TSLA", 120, 500},
        {"^DJI", 33000, 52000}, {"^NDX", 15000, 26000}, {"^GSPC", 4500, 7200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.symbol);
        const std::vector<double> closes = Closes(c.symbol, 3 * 365);
        EXPECT_GE(*std::min_element(closes.begin(), closes.end()), c.low);
        EXPECT_LE(*std::max_element(closes.begin(), closes.end()), c.high);
    }
}

TEST(MarketData, DailyMovesHaveABelievableSize)
{
    struct Case
    {
        const char* symbol;
        double typicalLow; // the median day's move, as a fraction
        double typicalHigh;
    };
    const Case cases[] = {
        {"KO", 0.003, 0.012},    {"AAPL", 0.005, 0.02}, {"TSLA", 0.012, 0.045},
        {"^GSPC", 0.003, 0.012}, {"XYZQ", 0.003, 0.03},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.symbol);
        const std::vector<double> closes = Closes(c.symbol, 2 * 365);
        std::vector<double> moves;
        for (size_t i = 1; i < closes.size(); ++i)
            moves.push_back(std::abs(closes[i] / closes[i - 1] - 1.0));
        EXPECT_GE(Median(moves), c.typicalLow);
        EXPECT_LE(Median(moves), c.typicalHigh);
        EXPECT_LT(*std::max_element(moves.begin(), moves.end()), 0.2) << "no crash in the demo";
        for (const quotesim::DayBar& bar :
             quotesim::TradingDays(c.symbol, kNow - 365 * kDay, kNow, 400))
        {
            EXPECT_LE(bar.low, std::min(bar.open, bar.close));
            EXPECT_GE(bar.high, std::max(bar.open, bar.close));
            EXPECT_GT(bar.low, 0);
            EXPECT_GT(bar.volume, 0);
        }
    }
}

// A chart of the daily series shows trends: prices fifty days apart differ
// much more than those of neighbouring days, as they would not for noise
// around a constant level.
TEST(MarketData, SeriesWandersLikeAMarket)
{
    for (const char* symbol : {"AAPL", "^DJI", "JNJ", "XYZQ"})
    {
        SCOPED_TRACE(symbol);
        const std::vector<double> closes = Closes(symbol, 3 * 365);
        double nextDay = 0;
        double fiftyDays = 0;
        for (size_t i = 0; i + 50 < closes.size(); ++i)
        {
            nextDay += std::abs(std::log(closes[i + 1] / closes[i]));
            fiftyDays += std::abs(std::log(closes[i + 50] / closes[i]));
        }
        EXPECT_GT(fiftyDays, 3 * nextDay);
    }
}

// The quote, the candles, the daily series and the metric of one symbol on
// one day tell the same story, and tell it again when asked again.
TEST(MarketData, AnswersAgreeAndRepeat)
{
    for (const char* symbol : {"MSFT", "^NDX", "XYZQ"})
    {
        SCOPED_TRACE(symbol);
        const std::string quote = quotesim::FinnHubQuoteJson(symbol, kNow);
        EXPECT_EQ(quote, quotesim::FinnHubQuoteJson(symbol, kNow));
        const std::vector<quotesim::DayBar> bars =
            quotesim::TradingDays(symbol, kNow - 10 * kDay, kNow, 400);
        ASSERT_GE(bars.size(), 2u);
        const quotesim::DayBar& today = bars.back();
        const quotesim::DayBar& yesterday = bars[bars.size() - 2];
        EXPECT_DOUBLE_EQ(Member(quote, "c"), today.close);
        EXPECT_DOUBLE_EQ(Member(quote, "h"), today.high);
        EXPECT_DOUBLE_EQ(Member(quote, "l"), today.low);
        EXPECT_DOUBLE_EQ(Member(quote, "o"), today.open);
        EXPECT_DOUBLE_EQ(Member(quote, "pc"), yesterday.close);

        // The daily series, newest first: today's line, then yesterday's.
        std::istringstream csv(quotesim::AlphaVantageCsv(symbol, kNow));
        std::string header, newest, previous;
        std::getline(csv, header);
        std::getline(csv, newest);
        std::getline(csv, previous);
        char expected[200];
        std::snprintf(expected, sizeof expected, "2025-06-18,%.4f,%.4f,%.4f,%.4f,%ld\r", today.open,
                      today.high, today.low, today.close, today.volume);
        EXPECT_EQ(newest, expected);
        EXPECT_EQ(std::strtod(previous.c_str() + previous.rfind(',', previous.rfind(',') - 1) + 1,
                              nullptr),
                  yesterday.close);

        const std::string candles = quotesim::FinnHubCandleJson(symbol, kNow - 10 * kDay, kNow);
        char lastClose[64];
        std::snprintf(lastClose, sizeof lastClose, ",%.2f],\"h\"", today.close);
        EXPECT_NE(candles.find(lastClose), std::string::npos) << candles;
    }
}

} // namespace
