/*
 * Checks the calendar and New York market-time helpers against fixed UTC seconds. It covers day
 * numbers counted from 1970-01-01 and back, weekdays numbered from 0 for Sunday, the Eastern
 * offset on both sides of each daylight-saving switch, and session opens and closes. It also
 * covers the text formats, the last session close at or before a moment, trading hours, and the
 * parsing of ISO days.
 */
#include "mainwnd/history/market_time.h"

#include <gtest/gtest.h>

using namespace history;

namespace
{

// Friday 2026-12-11 16:00 New York (EST) = 21:00 UTC.
constexpr std::int64_t kFridayClose = 1797022800;

TEST(MarketTime, CalendarDays)
{
    struct Case
    {
        CivilDate date;
        std::int64_t days;
        int weekday;
    };
    // Day -1 shows that days before 1970 map back correctly, and a February 29 covers leap years.
    // The two Sunday cases are the daylight-saving switch days used below.
    const Case cases[] = {
        {{1970, 1, 1}, 0, 4},       {{1969, 12, 31}, -1, 3},  {{2000, 2, 29}, 11016, 2},
        {{2026, 12, 11}, 20798, 5}, {{2026, 3, 8}, 20520, 0}, {{2026, 11, 1}, 20758, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DaysFromCivil(c.date), c.days) << c.days;
        const CivilDate back = CivilFromDays(c.days);
        EXPECT_EQ(back.year, c.date.year);
        EXPECT_EQ(back.month, c.date.month);
        EXPECT_EQ(back.day, c.date.day);
        EXPECT_EQ(WeekdayOf(c.days), c.weekday) << c.days;
    }
}

TEST(MarketTime, EasternOffsetFollowsDaylightSaving)
{
    // Switches: 2026-03-08 07:00 UTC and 2026-11-01 06:00 UTC.
    struct Case
    {
        std::int64_t utc;
        int hours;
    };
    const Case cases[] = {
        {1772953200 - 1, -5}, {1772953200, -4},   {1793512800 - 1, -4},
        {1793512800, -5},     {kFridayClose, -5}, {1782912600, -4},
    };
    // Each switch is checked one second before it and at it.
    for (const Case& c : cases)
        EXPECT_EQ(EasternOffsetSeconds(c.utc), c.hours * 3600) << c.utc;
}

TEST(MarketTime, SessionsAndText)
{
    EXPECT_EQ(SessionClose(20798), kFridayClose);
    // The session opens six and a half hours before the 16:00 close, at 09:30 New York time.
    EXPECT_EQ(SessionOpen(20798), kFridayClose - 6 * 3600 - 1800);
    // 2026-07-01 09:30 EDT = 13:30 UTC.
    EXPECT_EQ(SessionOpen(DaysFromCivil({2026, 7, 1})), 1782912600);
    EXPECT_EQ(FormatEastern(kFridayClose), "Fri 2026-12-11 16:00 ET");
    EXPECT_EQ(FormatIsoUtc(kFridayClose), "2026-12-11T21:00:00Z");
    EXPECT_EQ(EasternDay(kFridayClose + 4 * 3600),
              20798); // 01:00 UTC Saturday is Friday in New York

    struct Case
    {
        std::int64_t utc;
        bool skipToday;
        std::int64_t lastClose;
    };
    // The expected close is the latest weekday close at or before the given moment. skipToday
    // passes over today's own close, so on a Monday it goes back across the weekend to Friday.
    const Case cases[] = {
        {kFridayClose, false, kFridayClose},                         // at the close
        {kFridayClose - 1, false, kFridayClose - 86400},             // before it: Thursday's
        {kFridayClose + 2 * 86400, false, kFridayClose},             // Sunday: Friday's
        {kFridayClose + 3 * 86400, false, kFridayClose + 3 * 86400}, // Monday evening
        {kFridayClose + 3 * 86400, true, kFridayClose},              // a Monday holiday
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastSessionClose(c.utc, c.skipToday), c.lastClose) << c.utc;

    // The 16:00 close still counts as trading hours, which run until just before 20:00 on a
    // weekday.
    EXPECT_TRUE(InTradingHours(kFridayClose));
    EXPECT_TRUE(InTradingHours(kFridayClose + 4 * 3600 - 1)); // 19:59:59
    EXPECT_FALSE(InTradingHours(kFridayClose + 4 * 3600));    // 20:00 Friday
    EXPECT_FALSE(InTradingHours(kFridayClose + 86400));       // Saturday
}

TEST(MarketTime, IsoDays)
{
    EXPECT_EQ(ParseIsoDay("2026-12-11"), 20798);
    EXPECT_EQ(ParseIsoDay("2026-12-11 extra"), 20798);
    // Parsing needs a four-digit year, dashes, two-digit month and day, a month from 1 to 12 and a
    // day from 1; text after the day is ignored.
    for (const char* bad :
         {"", "2026-1-11", "2026/12/11", "2026-13-01", "2026-12-00", "abcd-ef-gh"})
        EXPECT_FALSE(ParseIsoDay(bad)) << bad;
}

} // namespace
