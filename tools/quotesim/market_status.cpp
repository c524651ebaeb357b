/*
 * Works out the US equity session from the clock alone and renders it as FinnHub's and
 * AlphaVantage's market-status JSON. NewYorkLocal shifts UTC to New York time with the US
 * daylight-saving rule, and CalendarSession classifies a weekday's local minute. Both public
 * builders use that classification unless the caller passes a session name.
 */
#include "market_status.h"

namespace quotesim
{

namespace
{

constexpr long kDay = 86400;

long FloorDays(std::time_t t)
{
    // C++ division truncates toward zero, so one is subtracted for negative times that are not
    // whole days: t = -1 gives 0 - 1 = -1, while t = 86399 gives 0.
    return static_cast<long>(t / kDay) - (t < 0 && t % kDay ? 1 : 0);
}

int WeekdayOf(long day)
{
    // Adding 7 before the last modulo keeps negative days in range: day -1 gives (-1 + 7 + 4) % 7
    // = 3, Wednesday.
    return static_cast<int>(((day % 7) + 7 + 4) % 7); // 0 Sunday; 1970-01-01 was a Thursday
}

// The day of the `nth` Sunday of a month.
long NthSunday(int year, int month, int nth)
{
    // Days from civil (Howard Hinnant).
    const int y = year - (month <= 2 ? 1 : 0);
    // The shifted year starts in March, so a leap day falls at its end and January and February
    // count as months 10 and 11 of the year before.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5;
    const long first = era * 146097L + yoe * 365L + yoe / 4 - yoe / 100 + doy - 719468L;
    // Steps forward to the month's first Sunday, then whole weeks: if the 1st is a Friday (5), (7
    // - 5) % 7 = 2, and nth = 2 adds 7 more, giving the 10th.
    return first + (7 - WeekdayOf(first)) % 7 + 7L * (nth - 1);
}

// New York's local time of `now` as seconds since 1970 (daylight saving
// from the second Sunday of March to the first Sunday of November).
std::time_t NewYorkLocal(std::time_t now)
{
    const std::time_t standard = now - 5 * 3600;
    std::tm parts{};
    gmtime_r(&standard, &parts);
    const int year = parts.tm_year + 1900;
    // Both changes happen at 02:00 local time, which is 07:00 UTC on standard time in March and
    // 06:00 UTC on daylight time in November, so `now` is compared in UTC.
    const std::time_t start = NthSunday(year, 3, 2) * kDay + 7 * 3600;
    const std::time_t end = NthSunday(year, 11, 1) * kDay + 6 * 3600;
    return now >= start && now < end ? now - 4 * 3600 : standard;
}

std::string CalendarSession(std::time_t now)
{
    const std::time_t local = NewYorkLocal(now);
    const long day = FloorDays(local);
    const long minute = static_cast<long>(local - day * kDay) / 60;
    // For example, 03:59 is minute 239 (closed), 09:29 is 569 (pre-market) and 16:00 is 960
    // (post-market).
    if (WeekdayOf(day) == 0 || WeekdayOf(day) == 6 || minute < 4 * 60 || minute >= 20 * 60)
        return "closed";
    if (minute < 9 * 60 + 30)
        return "pre-market";
    if (minute < 16 * 60)
        return "open";
    return "post-market";
}

} // namespace

std::string FinnHubMarketStatusJson(std::time_t now, std::string_view session,
                                    std::string_view holiday)
{
    const std::string state = session.empty() ? CalendarSession(now) : std::string(session);
    const bool open = state == "open";
    // FinnHub reports no session while closed and calls the open session "regular"; any other
    // state is quoted as given.
    const std::string sessionJson = state == "closed" ? "null"
                                    : open            ? "\"regular\""
                                                      : "\"" + state + "\"";
    const std::string holidayJson = holiday.empty() ? "null" : "\"" + std::string(holiday) + "\"";
    return "{\"exchange\":\"US\",\"holiday\":" + holidayJson +
           ",\"isOpen\":" + (open ? "true" : "false") + ",\"session\":" + sessionJson +
           ",\"t\":" + std::to_string(static_cast<long long>(now)) +
           ",\"timezone\":\"America/New_York\"}";
}

std::string AlphaVantageMarketStatusJson(std::time_t now, std::string_view session)
{
    const std::string state = session.empty() ? CalendarSession(now) : std::string(session);
    // Only "open" reports the US market open; pre- and post-market report closed, and the United
    // Kingdom entry is always closed.
    return "{\n    \"endpoint\": \"Global Market Open & Close Status\",\n    \"markets\": [\n"
           "        {\n            \"market_type\": \"Equity\",\n"
           "            \"region\": \"United States\",\n"
           "            \"primary_exchanges\": \"NASDAQ, NYSE, AMEX, BATS\",\n"
           "            \"local_open\": \"09:30\",\n            \"local_close\": \"16:15\",\n"
           "            \"current_status\": \"" +
           std::string(state == "open" ? "open" : "closed") +
           "\",\n            \"notes\": \"\"\n        },\n"
           "        {\n            \"market_type\": \"Equity\",\n"
           "            \"region\": \"United Kingdom\",\n"
           "            \"primary_exchanges\": \"London Stock Exchange\",\n"
           "            \"local_open\": \"08:00\",\n            \"local_close\": \"16:30\",\n"
           "            \"current_status\": \"closed\",\n            \"notes\": \"\"\n"
           "        }\n    ]\n}";
}

std::time_t StaleMoment(std::time_t now)
{
    return now - 4 * kDay;
}

} // namespace quotesim
