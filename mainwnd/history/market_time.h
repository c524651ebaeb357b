// Times of the US stock market (New York): Eastern time with its daylight
// saving rules, calendar days, and the regular session of a weekday
// (09:30 to 16:00). All times are Unix seconds (UTC); a "day" is a count
// of days since 1970-01-01 on New York's calendar.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace history
{

struct CivilDate
{
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
};

std::int64_t DaysFromCivil(CivilDate date);
CivilDate CivilFromDays(std::int64_t days);
// 0 = Sunday ... 6 = Saturday.
int WeekdayOf(std::int64_t days);

// Eastern time's offset from UTC at `utc`: -5 h, or -4 h while daylight
// saving runs (second Sunday of March 02:00 to first Sunday of November
// 02:00, local time).
int EasternOffsetSeconds(std::int64_t utc);

// New York's calendar day at `utc`.
std::int64_t EasternDay(std::int64_t utc);

// `hour`:`minute` New York time on `day`, as UTC.
std::int64_t EasternTimeOn(std::int64_t day, int hour, int minute);

// The regular session of `day`: 09:30 and 16:00 New York time.
std::int64_t SessionOpen(std::int64_t day);
std::int64_t SessionClose(std::int64_t day);
bool IsWeekday(std::int64_t day);

// The close of the latest weekday session that closed at or before `utc`.
// With `skipToday`, today's session does not count (a holiday).
std::int64_t LastSessionClose(std::int64_t utc, bool skipToday = false);

// True from 04:00 to 20:00 New York time on a weekday: the hours in which
// the pre-market, the regular session or the post-market trade.
bool InTradingHours(std::int64_t utc);

// "Fri 2026-12-11 16:00 ET".
std::string FormatEastern(std::int64_t utc);

// "2026-12-11T21:00:00Z".
std::string FormatIsoUtc(std::int64_t utc);

// "YYYY-MM-DD" (further text ignored) as a day; nothing for anything else.
std::optional<std::int64_t> ParseIsoDay(std::string_view text);

} // namespace history
