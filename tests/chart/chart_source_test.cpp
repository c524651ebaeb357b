#include "chart/chart_source.h"

#include "mainwnd/history/market_time.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace chart;

namespace
{

// A row of the history at hh:mm New York time on `day`.
history::Bar Row(std::int64_t day, int hour, int minute, double close, history::BarKind kind,
                 std::optional<double> open = {}, std::optional<double> high = {},
                 std::optional<double> low = {})
{
    return history::Bar{.time = history::EasternTimeOn(day, hour, minute),
                        .open = open,
                        .high = high,
                        .low = low,
                        .close = close,
                        .kind = kind};
}

} // namespace

TEST(ChartSource, DaysTakeTheirBarElseTheirLastQuoteAndTheNewestDaysQuotesAreIntraday)
{
    const std::int64_t monday = history::DaysFromCivil({2026, 3, 2});
    using history::BarKind;
    const std::vector<history::Bar> rows = {
        Row(monday, 16, 0, 100, BarKind::Day, 99, 101, 98),
        Row(monday + 1, 11, 0, 100.5, BarKind::Quote), // the day's bar wins over it
        Row(monday + 1, 16, 0, 101, BarKind::Day, 100, 102, 99),
        Row(monday + 2, 15, 0, 102.5, BarKind::Quote, 101, 103, 100),
        Row(monday + 2, 10, 0, 101.5, BarKind::Quote),            // earlier: not the day's last
        Row(monday + 3, 10, 0, 103, BarKind::Day, 104, 102, 101), // high below low: a close only
        Row(monday + 4, 9, 45, 104, BarKind::Quote),
        Row(monday + 4, 10, 30, 104.5, BarKind::Quote),
        Row(monday + 4, 11, 0, 0, BarKind::Quote), // no price
        Row(monday + 4, 11, 15, 104.25, BarKind::Quote),
    };
    ChartInput input;
    AddHistory(input, rows);
    ASSERT_EQ(input.bars.size(), 4u);
    const double closes[] = {100, 101, 102.5, 103};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(input.bars[i].day, monday + static_cast<std::int64_t>(i));
        EXPECT_EQ(input.bars[i].close, closes[i]);
    }
    EXPECT_EQ(input.bars[2].high, 103);
    EXPECT_TRUE(std::isnan(input.bars[3].open));
    EXPECT_EQ(input.intraday, (std::vector<double>{104, 104.5, 104.25}));

    // A single quote of the newest day is that day's bar.
    AddHistory(input, std::vector<history::Bar>{rows[0], rows[6]});
    ASSERT_EQ(input.bars.size(), 2u);
    EXPECT_EQ(input.bars[1].close, 104);
    EXPECT_TRUE(input.intraday.empty());
}
