/*
 * Converts between Unix seconds, day counts and New York wall-clock time using integer arithmetic
 * only, with no time-zone database. DaysFromCivil and CivilFromDays map dates to day counts and
 * back. EasternOffsetSeconds applies the US daylight-saving rule for each year, and EasternDay,
 * EasternTimeOn and the session functions build on it. Every step rounds toward minus infinity
 * through FloorDiv, so times before 1970 also give correct days.
 */
#include "mainwnd/history/market_time.h"

#include <array>
#include <cstdio>

namespace history
{

namespace
{

constexpr std::int64_t kDay = 86400;

// Division rounded toward minus infinity, unlike C++'s `/`, which truncates: FloorDiv(-1, 86400)
// gives 0 - 1 = -1, the last day before the epoch, where `/` alone would give 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The day of the `nth` Sunday (1-based) of a month.
std::int64_t NthSunday(int year, int month, int nth)
{
    const std::int64_t first = DaysFromCivil({year, month, 1});
    // Days forward to the first Sunday: a month starting on a Wednesday (3) has its first Sunday 4
    // days in, and one starting on a Sunday (0) has it 0 days in.
    const int toSunday = (7 - WeekdayOf(first)) % 7;
    return first + toSunday + 7 * (nth - 1);
}

} // namespace

// Howard Hinnant's days-from-civil and civil-from-days.
std::int64_t DaysFromCivil(CivilDate date)
{
    // Years are counted from March, so the leap day falls at the end of a year; January and
    // February belong to the previous year.
    const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    // Splits the count into 400-year eras of 146097 days, inside which the leap rule repeats, so
    // the arithmetic within an era stays non-negative.
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t m = date.month;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(std::int64_t days)
{
    const std::int64_t z = days + 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February are the last two months of the March-based year, so one year is added
    // back for them.
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// `days % 7` is negative before 1970, so 7 is added before the offset: day -1 gives (-1 + 11) % 7
// = 3, a Wednesday.
int WeekdayOf(std::int64_t days)
{
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

int EasternOffsetSeconds(std::int64_t utc)
{
    // The year is taken on New York's standard-time calendar. Near New Year either year gives
    // standard time, so the exact shift there does not matter.
    const int year = CivilFromDays(FloorDiv(utc - 5 * 3600, kDay)).year;
    // 02:00 EST is 07:00 UTC; 02:00 EDT is 06:00 UTC.
    const std::int64_t start = NthSunday(year, 3, 2) * kDay + 7 * 3600;
    const std::int64_t end = NthSunday(year, 11, 1) * kDay + 6 * 3600;
    // The start is inclusive and the end exclusive: the hour repeated in November counts as
    // standard time from 06:00 UTC on.
    return utc >= start && utc < end ? -4 * 3600 : -5 * 3600;
}

std::int64_t EasternDay(std::int64_t utc)
{
    return FloorDiv(utc + EasternOffsetSeconds(utc), kDay);
}

std::int64_t EasternTimeOn(std::int64_t day, int hour, int minute)
{
    // Example: 16:00 on a summer day is read as local + 5 h = 21:00 UTC, which falls in daylight
    // time, so -4 h applies and the result is 20:00 UTC.
    const std::int64_t local = day * kDay + hour * 3600 + minute * 60;
    // The offset at the local time read as standard time is right for
    // every market hour (the switch happens at 02:00).
    return local - EasternOffsetSeconds(local + 5 * 3600);
}

std::int64_t SessionOpen(std::int64_t day)
{
    return EasternTimeOn(day, 9, 30);
}

std::int64_t SessionClose(std::int64_t day)
{
    return EasternTimeOn(day, 16, 0);
}

bool IsWeekday(std::int64_t day)
{
    const int weekday = WeekdayOf(day);
    return weekday != 0 && weekday != 6;
}

std::int64_t LastSessionClose(std::int64_t utc, bool skipToday)
{
    std::int64_t day = EasternDay(utc);
    if (skipToday)
        --day;
    // Walks back one day at a time past weekends and past a session not yet closed: Monday 10:00
    // ET goes back past Monday, Sunday and Saturday to Friday's close. No holidays are known here,
    // hence `skipToday`.
    while (!IsWeekday(day) || SessionClose(day) > utc)
        --day;
    return SessionClose(day);
}

bool InTradingHours(std::int64_t utc)
{
    const std::int64_t day = EasternDay(utc);
    // The window is half-open: 20:00 exactly is already outside it.
    return IsWeekday(day) && utc >= EasternTimeOn(day, 4, 0) && utc < EasternTimeOn(day, 20, 0);
}

std::string FormatEastern(std::int64_t utc)
{
    static constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed",
                                                             "Thu", "Fri", "Sat"};
    // The weekday and date come from the local day, not the UTC one, so 21:00 ET on a weekday
    // stays on that weekday even though it is already the next day in UTC.
    const std::int64_t local = utc + EasternOffsetSeconds(utc);
    const std::int64_t day = FloorDiv(local, kDay);
    const std::int64_t seconds = local - day * kDay;
    const CivilDate date = CivilFromDays(day);
    char text[40];
    std::snprintf(text, sizeof text, "%s %04d-%02d-%02d %02d:%02d ET", kWeekdays[WeekdayOf(day)],
                  date.year, date.month, date.day, static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds % 3600 / 60));
    return text;
}

std::string FormatIsoUtc(std::int64_t utc)
{
    // Flooring keeps the time of day between 0 and 86399 for times before 1970 as well.
    const std::int64_t day = FloorDiv(utc, kDay);
    const std::int64_t seconds = utc - day * kDay;
    const CivilDate date = CivilFromDays(day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", date.year, date.month,
                  date.day, static_cast<int>(seconds / 3600), static_cast<int>(seconds % 3600 / 60),
                  static_cast<int>(seconds % 60));
    return text;
}

std::optional<std::int64_t> ParseIsoDay(std::string_view text)
{
    // Only the first ten characters are checked: four year digits, dashes at positions 4 and 7,
    // then two month digits and two day digits; anything after them is ignored.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8};
    const std::size_t lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < lengths[i]; ++j)
        {
            const char c = text[starts[i] + j];
            if (c < '0' || c > '9')
                return std::nullopt;
            parts[i] = parts[i] * 10 + (c - '0');
        }
    if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31)
        return std::nullopt;
    return DaysFromCivil({parts[0], parts[1], parts[2]});
}

} // namespace history
