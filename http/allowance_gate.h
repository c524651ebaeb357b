// How often one quote service may be called. The gate keeps the times of
// the calls it let through and says how long the next call has to wait:
// rolling windows ("at most N calls in any W ms"), a block set by the
// service itself (a 429 with Retry-After), and a count per UTC day.
//
// One gate per service, and every request to that service goes through it:
//
//     AllowanceGate gate;                 // the clock in use, or a clock of its own
//     gate.SetWindows({{60, 60'000}, {30, 1'000}});
//     gate.SetPerDay(25);                 // 0: no daily limit
//     gate.RestoreDay(storedDay, storedCount); // the count kept across runs
//
//     // before each call, with the message loop running:
//     while (const std::uint64_t ms = gate.WaitMs())
//         WaitWithMessagePump(std::min<std::uint64_t>(ms, 1000)); // show a countdown
//     if (!gate.DayAllows())
//         ...;                            // not sent: the day's count is spent until DayRenews()
//     gate.Record();                      // counts the call; then store Day() and DayCount()
//     AddRequest(...);
//
//     // the service's own word:
//     gate.BlockFor(retryAfterMs);        // a 429: the window is full until then
//     gate.SpendDay();                    // "allowance spent for today"
//
// The gate does not persist anything itself: the caller keeps Day() and
// DayCount() wherever it keeps its settings.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <vector>

namespace platform
{
class Clock;
}

class AllowanceGate
{
public:
    // At most `calls` calls in any rolling `spanMs`; 0 calls: no limit.
    struct Window
    {
        int calls = 0;
        std::uint64_t spanMs = 0;
    };

    // With a null clock the gate asks the clock in use (platform's
    // CurrentClock()) at every call, so a clock a test puts in place later
    // still counts. `marginMs` is added to every window: a call is let
    // through only when the window's oldest call lies that much further
    // back, so that replies which travel at different speeds still reach
    // the service inside its allowance.
    explicit AllowanceGate(platform::Clock* clock = nullptr, std::uint64_t marginMs = 0);

    void SetWindows(std::vector<Window> windows);
    void SetPerDay(int calls); // 0 or less: no daily limit
    int PerDay() const { return perDay; }

    // Milliseconds until the next call may go (0: now), after the windows
    // and a block of the service. The daily count is asked separately.
    std::uint64_t WaitMs();
    // Why WaitMs() is not 0: the service's own block, or a window.
    bool Blocked();

    // False while today's count (UTC) has reached the daily limit, or the
    // service has said today's allowance is spent.
    bool DayAllows();
    // When today's count starts again: the next midnight UTC.
    std::time_t DayRenews();

    // Counts a call made now.
    void Record();
    // The service's window is full for `ms` from now (a 429's wait).
    void BlockFor(std::uint64_t ms);
    // The service said today's allowance is spent, whatever the count says.
    void SpendDay();

    // The day counted (UTC, as yyyymmdd) and its calls, for keeping across
    // runs; RestoreDay takes them back (ignored when `day` is not today).
    int Day();
    int DayCount();
    void RestoreDay(int day, int count);

private:
    std::uint64_t NowMs() const;
    std::time_t WallTime() const;
    // Starts a new count when the UTC day has changed.
    void RollDay();

    platform::Clock* const ownClock;
    const std::uint64_t margin;
    std::vector<Window> limits;
    std::deque<std::uint64_t> calls; // times of the calls let through, oldest first
    std::uint64_t blockedUntil = 0;
    int perDay = 0;
    int day = 0;
    int dayCount = 0;
    bool daySpent = false;
};

// The UTC day of `time` as yyyymmdd.
int UtcDayStamp(std::time_t time);
