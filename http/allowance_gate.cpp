/*
 * Enforces a quote service's call limits. It keeps the times of the calls let through, a block
 * that lasts up to a given millisecond, and a count for each UTC day. WaitMs turns the windows and
 * the block into one wait, and Record adds a call to both the window history and the day count.
 * Every day method first calls RollDay, so the count starts again as soon as the UTC date of
 * WallTime changes.
 */
#include "http/allowance_gate.h"

#include "platform/ui/clock.h"

#include <algorithm>

AllowanceGate::AllowanceGate(platform::Clock* clock, std::uint64_t marginMs)
    : ownClock(clock), margin(marginMs)
{
}

std::uint64_t AllowanceGate::NowMs() const
{
    // The clock is chosen at every call, so a clock put in place after construction is still used.
    return (ownClock ? *ownClock : platform::CurrentClock()).NowMs();
}

std::time_t AllowanceGate::WallTime() const
{
    return (ownClock ? *ownClock : platform::CurrentClock()).WallTime();
}

void AllowanceGate::SetWindows(std::vector<Window> windows)
{
    // Windows with no calls are dropped, so the count in WaitMs is always at least 1 and the index
    // it computes stays inside the deque.
    std::erase_if(windows, [](const Window& window) { return window.calls <= 0; });
    limits = std::move(windows);
}

void AllowanceGate::SetPerDay(int callsPerDay)
{
    perDay = std::max(callsPerDay, 0);
}

std::uint64_t AllowanceGate::WaitMs()
{
    const std::uint64_t now = NowMs();
    std::uint64_t until = blockedUntil;
    std::uint64_t longest = 0;
    for (const Window& window : limits)
    {
        longest = std::max(longest, window.spanMs + margin);
        const auto count = static_cast<std::size_t>(window.calls);
        if (calls.size() < count)
            continue;
        // The call that has to leave the window before another may enter.
        until = std::max(until, calls[calls.size() - count] + window.spanMs + margin);
    }
    // Calls older than every window count no more.
    while (!calls.empty() && calls.front() + longest <= now)
        calls.pop_front();
    return until > now ? until - now : 0;
}

bool AllowanceGate::Blocked()
{
    return blockedUntil > NowMs();
}

void AllowanceGate::RollDay()
{
    const int today = UtcDayStamp(WallTime());
    if (today == day)
        return;
    day = today;
    dayCount = 0;
    daySpent = false;
}

bool AllowanceGate::DayAllows()
{
    RollDay();
    if (daySpent)
        return false;
    return perDay == 0 || dayCount < perDay;
}

std::time_t AllowanceGate::DayRenews()
{
    const std::time_t now = WallTime();
    constexpr std::time_t kDay = 86400;
    // Floor division, so a time just before the epoch still gives a midnight at or after it: with
    // now = -1, days = -1 and the result is 0.
    const std::time_t days = now >= 0 ? now / kDay : (now - kDay + 1) / kDay;
    return (days + 1) * kDay;
}

void AllowanceGate::Record()
{
    RollDay();
    calls.push_back(NowMs());
    ++dayCount;
}

void AllowanceGate::BlockFor(std::uint64_t ms)
{
    blockedUntil = std::max(blockedUntil, NowMs() + ms);
}

void AllowanceGate::SpendDay()
{
    RollDay();
    daySpent = true;
    // The count is raised to the limit, so a DayCount stored now and restored later still blocks
    // the day when a limit is set.
    dayCount = std::max(dayCount, perDay);
}

int AllowanceGate::Day()
{
    RollDay();
    return day;
}

int AllowanceGate::DayCount()
{
    RollDay();
    return dayCount;
}

void AllowanceGate::RestoreDay(int storedDay, int count)
{
    RollDay();
    // A stored count replaces the current one only when it belongs to today and is higher; a
    // negative count counts as 0.
    if (storedDay == day)
        dayCount = std::max(dayCount, std::max(count, 0));
}

int UtcDayStamp(std::time_t time)
{
    std::tm parts{};
    if (!gmtime_r(&time, &parts))
        return 0;
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections; a time gmtime_r
    // cannot convert gives 0.
    return (parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday;
}
