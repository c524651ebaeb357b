/*
 * Names the chart ranges and converts between day numbers, calendar dates and display text, using
 * std::chrono's civil calendar for the arithmetic. ParseRange matches against the names RangeName
 * gives, so the two stay in step. FormatDay builds on DateOf and MonthName.
 */
#include "chart/chart_data.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace chart
{

namespace
{

// Indexed by month minus one; MonthName guards the index.
constexpr std::u16string_view kMonths[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                           u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
// Indexed by weekday with Sunday at 0, the order that c_encoding returns.
constexpr std::u16string_view kWeekdays[] = {u"Sun", u"Mon", u"Tue", u"Wed",
                                             u"Thu", u"Fri", u"Sat"};

// Widens the digits of std::to_string byte by byte, which is enough because they are plain ASCII.
std::u16string Number(long value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

} // namespace

std::u16string_view RangeName(Range range)
{
    switch (range)
    {
    case Range::OneMonth:
        return u"1M";
    case Range::ThreeMonths:
        return u"3M";
    case Range::SixMonths:
        return u"6M";
    case Range::OneYear:
        return u"1Y";
    case Range::All:
        break;
    }
    return u"All";
}

std::optional<Range> ParseRange(std::string_view name)
{
    // Tries the ranges in kRanges order with ASCII-only case folding, so "all", "ALL" and "1m" all
    // match. A name of a different length fails before any character is compared.
    for (const Range range : kRanges)
    {
        const std::u16string_view known = RangeName(range);
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(),
                       [](char16_t a, char b)
                       {
                           const auto lower = [](int c)
                           { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
                           return lower(a) == lower(static_cast<unsigned char>(b));
                       }))
            return range;
    }
    return std::nullopt;
}

std::int32_t DayNumber(int year, unsigned month, unsigned day)
{
    using namespace std::chrono;
    // Counts days from the epoch in std::chrono's proleptic Gregorian calendar, so days before the
    // epoch come out negative.
    const sys_days days{std::chrono::year{year} / std::chrono::month{month} /
                        std::chrono::day{day}};
    return static_cast<std::int32_t>(days.time_since_epoch().count());
}

CalendarDate DateOf(std::int32_t day)
{
    using namespace std::chrono;
    // Goes the other way. c_encoding gives 0 for Sunday, which matches CalendarDate.weekday.
    const sys_days days{std::chrono::days{day}};
    const year_month_day ymd{days};
    return CalendarDate{static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                        static_cast<unsigned>(ymd.day()), weekday{days}.c_encoding()};
}

std::u16string FormatDay(std::int32_t day)
{
    const CalendarDate date = DateOf(day);
    // The modulo keeps the index inside kWeekdays.
    std::u16string text(kWeekdays[date.weekday % 7]);
    text += u' ';
    text += Number(date.day);
    text += u' ';
    text += MonthName(date.month);
    text += u' ';
    text += Number(date.year);
    return text;
}

std::u16string_view MonthName(unsigned month)
{
    // A month outside 1 to 12 gives "?" instead of reading past the table.
    return month >= 1 && month <= 12 ? kMonths[month - 1] : std::u16string_view(u"?");
}

} // namespace chart
