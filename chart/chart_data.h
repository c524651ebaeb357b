// What a price chart is drawn from, independent of where it was kept: the
// daily bars of trading days, today's quotes, the price paid and the year's
// range; and the ranges a chart can show.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chart
{

// One trading day. `day` counts days from 1970-01-01; open, high and low
// are NaN where the source did not give them.
struct DailyBar
{
    static constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();
    std::int32_t day = 0;
    double open = kUnknown;
    double high = kUnknown;
    double low = kUnknown;
    double close = 0;
};

struct ChartInput
{
    std::u16string symbol;
    bool commentRow = false;      // a comment line of the portfolio: nothing to chart
    std::vector<DailyBar> bars;   // oldest first, one per trading day
    std::vector<double> intraday; // today's quotes, oldest first
    std::optional<double> paid;
    std::optional<double> high52;
    std::optional<double> low52;
    // The last price and its change as the quote shows them; without them
    // the title takes the last two closes.
    std::optional<double> last;
    std::optional<double> change;
};

enum class Range
{
    OneMonth,
    ThreeMonths,
    SixMonths,
    OneYear,
    All
};

inline constexpr Range kRanges[] = {Range::OneMonth, Range::ThreeMonths, Range::SixMonths,
                                    Range::OneYear, Range::All};

// "1M", "3M", "6M", "1Y", "All".
std::u16string_view RangeName(Range range);
// A range by its name, letter case ignored; nothing for another text.
std::optional<Range> ParseRange(std::string_view name);

// Days from 1970-01-01 of a calendar date, and back.
std::int32_t DayNumber(int year, unsigned month, unsigned day);
struct CalendarDate
{
    int year = 1970;
    unsigned month = 1;
    unsigned day = 1;
    unsigned weekday = 4; // 0 Sunday .. 6 Saturday
};
CalendarDate DateOf(std::int32_t day);

// "Tue 4 Mar 2025".
std::u16string FormatDay(std::int32_t day);
// "Mar".
std::u16string_view MonthName(unsigned month);

} // namespace chart
