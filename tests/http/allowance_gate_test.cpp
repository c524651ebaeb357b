// The allowance gate on a manual clock: rolling windows, the service's own
// block, the count per UTC day; and the wait a 429 reply asks for.
#include "http/allowance_gate.h"
#include "http/retry_delay.h"
#include "platform/ui/clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace
{

// 2026-12-13 23:59:00 UTC.
constexpr std::time_t kLateEvening = 1'797'206'340;

class AllowanceGateTest : public ::testing::Test
{
protected:
    // Lets calls through as soon as the gate allows; the times they went,
    // in ms from the start.
    std::vector<std::uint64_t> Pass(AllowanceGate& gate, int count)
    {
        std::vector<std::uint64_t> times;
        for (int i = 0; i < count; ++i)
        {
            clock.Advance(gate.WaitMs());
            EXPECT_EQ(gate.WaitMs(), 0u);
            gate.Record();
            times.push_back(clock.NowMs() - start);
        }
        return times;
    }

    platform::ManualClock clock{1'000'000, kLateEvening};
    const std::uint64_t start = clock.NowMs();
};

TEST_F(AllowanceGateTest, NoLimitsLetEveryCallThrough)
{
    AllowanceGate gate(&clock);
    for (int i = 0; i < 500; ++i)
        gate.Record();
    EXPECT_EQ(gate.WaitMs(), 0u);
    EXPECT_TRUE(gate.DayAllows());
}

// FinnHub's free allowance: 60 a minute, 30 a second. The first 30 go at
// once, the next 30 one second later, the 61st a minute after the first.
TEST_F(AllowanceGateTest, RollingWindowsKeepToBothLimits)
{
    AllowanceGate gate(&clock);
    gate.SetWindows({{60, 60'000}, {30, 1'000}});
    const std::vector<std::uint64_t> times = Pass(gate, 99);
    EXPECT_EQ(times[29], 0u);
    EXPECT_EQ(times[30], 1'000u);
    EXPECT_EQ(times[59], 1'000u);
    EXPECT_EQ(times[60], 60'000u);
    EXPECT_EQ(times[89], 60'000u);
    EXPECT_EQ(times[90], 61'000u);
    EXPECT_EQ(times[98], 61'000u);
    // No 60-second span anywhere holds more than 60 calls, no second more than 30.
    for (std::size_t i = 60; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 60], 60'000u) << i;
    for (std::size_t i = 30; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 30], 1'000u) << i;
}

// Calls spread out over time never wait: the window rolls.
TEST_F(AllowanceGateTest, SpreadCallsNeverWait)
{
    AllowanceGate gate(&clock);
    gate.SetWindows({{60, 60'000}});
    for (int i = 0; i < 300; ++i)
    {
        EXPECT_EQ(gate.WaitMs(), 0u) << i;
        gate.Record();
        clock.Advance(1'000);
    }
}

TEST_F(AllowanceGateTest, OneCallASecondWithItsMargin)
{
    AllowanceGate gate(&clock, 20);
    gate.SetWindows({{1, 1'000}});
    const std::vector<std::uint64_t> times = Pass(gate, 4);
    EXPECT_EQ(times, (std::vector<std::uint64_t>{0, 1'020, 2'040, 3'060}));
}

// A zero or negative window count is no limit.
TEST_F(AllowanceGateTest, ZeroCallsIsNoLimit)
{
    AllowanceGate gate(&clock);
    gate.SetWindows({{0, 60'000}, {-5, 1'000}});
    EXPECT_EQ(Pass(gate, 200).back(), 0u);
}

// The service's block (a 429) holds every call until it passes, on top of
// the windows; a shorter block later does not shorten it.
TEST_F(AllowanceGateTest, TheServicesBlockHoldsCalls)
{
    AllowanceGate gate(&clock);
    gate.SetWindows({{60, 60'000}});
    gate.Record();
    gate.BlockFor(23'000);
    gate.BlockFor(5'000);
    EXPECT_TRUE(gate.Blocked());
    EXPECT_EQ(gate.WaitMs(), 23'000u);
    clock.Advance(22'999);
    EXPECT_EQ(gate.WaitMs(), 1u);
    clock.Advance(1);
    EXPECT_FALSE(gate.Blocked());
    EXPECT_EQ(gate.WaitMs(), 0u);
}

// The daily count: spent at the limit, renewed at midnight UTC, kept
// across runs through Day() and DayCount(), and spent at once when the
// service says so.
TEST_F(AllowanceGateTest, DailyCountByUtcDay)
{
    AllowanceGate gate(&clock);
    gate.SetPerDay(25);
    EXPECT_EQ(gate.Day(), 20261213);
    gate.RestoreDay(20261213, 23);
    EXPECT_TRUE(gate.DayAllows());
    gate.Record();
    gate.Record();
    EXPECT_FALSE(gate.DayAllows());
    EXPECT_EQ(gate.DayCount(), 25);
    EXPECT_EQ(gate.DayRenews(), kLateEvening + 60);

    clock.Advance(60'000); // midnight UTC
    EXPECT_TRUE(gate.DayAllows());
    EXPECT_EQ(gate.Day(), 20261214);
    EXPECT_EQ(gate.DayCount(), 0);
}

TEST_F(AllowanceGateTest, StoredCountOfAnotherDayIsIgnored)
{
    AllowanceGate gate(&clock);
    gate.SetPerDay(25);
    gate.RestoreDay(20261212, 25);
    EXPECT_TRUE(gate.DayAllows());
    EXPECT_EQ(gate.DayCount(), 0);
    gate.RestoreDay(20261213, -4); // a damaged value counts nothing
    EXPECT_EQ(gate.DayCount(), 0);
}

TEST_F(AllowanceGateTest, TheServicesWordWinsOverTheCount)
{
    for (const int perDay : {25, 0})
    {
        AllowanceGate gate(&clock);
        gate.SetPerDay(perDay);
        gate.Record();
        gate.SpendDay();
        EXPECT_FALSE(gate.DayAllows()) << perDay;
        EXPECT_EQ(gate.DayCount(), perDay == 0 ? 1 : 25);
    }
}

TEST_F(AllowanceGateTest, NoDailyLimitNeverRunsOut)
{
    AllowanceGate gate(&clock);
    gate.SetPerDay(0);
    for (int i = 0; i < 1000; ++i)
        gate.Record();
    EXPECT_TRUE(gate.DayAllows());
}

// The gate with no clock of its own follows the clock in use.
TEST_F(AllowanceGateTest, FollowsTheClockInUse)
{
    AllowanceGate gate;
    gate.SetWindows({{1, 1'000}});
    platform::ScopedClock inUse(clock);
    gate.Record();
    EXPECT_EQ(gate.WaitMs(), 1'000u);
    clock.Advance(400);
    EXPECT_EQ(gate.WaitMs(), 600u);
}

TEST(UtcDayStampTest, DaysAroundMidnight)
{
    EXPECT_EQ(UtcDayStamp(0), 19700101);
    EXPECT_EQ(UtcDayStamp(kLateEvening), 20261213);
    EXPECT_EQ(UtcDayStamp(kLateEvening + 59), 20261213);
    EXPECT_EQ(UtcDayStamp(kLateEvening + 60), 20261214);
}

// The wait a 429 asks for, from its headers.
TEST(RetryDelayTest, HeadersToSeconds)
{
    constexpr std::time_t now = 784111777; // Sun, 06 Nov 1994 08:49:37 GMT
    struct Case
    {
        std::optional<std::string_view> retryAfter;
        std::optional<std::string_view> reset;
        std::uint32_t seconds;
    };
    const Case cases[] = {
        {"23", std::nullopt, 23},
        {" 7 ", std::nullopt, 7},
        {"0", std::nullopt, 0},
        {"300", std::nullopt, 300},
        {"301", std::nullopt, 60},  // more than five minutes
        {"-5", std::nullopt, 60},   // negative
        {"soon", std::nullopt, 60}, // unreadable
        {"", std::nullopt, 60},     // empty
        {"99999999999999999999", std::nullopt, 60},
        {"12.5", std::nullopt, 60},
        {"Sun, 06 Nov 1994 08:50:07 GMT", std::nullopt, 30},
        {"Sunday, 06-Nov-94 08:50:07 GMT", std::nullopt, 30},
        {"Sun Nov  6 08:50:07 1994", std::nullopt, 30},
        {"Sun, 06 Nov 1994 08:49:00 GMT", std::nullopt, 60}, // in the past
        {"Sun, 06 Nov 1994 09:49:37 GMT", std::nullopt, 60}, // an hour
        {"Sun, 06 Nov 1994 08:49:37 PST", std::nullopt, 60},
        {"Sun, 06 Foo 1994 08:50:07 GMT", std::nullopt, 60},
        {"17", "784111800", 17}, // Retry-After first
        {std::nullopt, "784111800", 23},
        {std::nullopt, "784111700", 60}, // already past
        {std::nullopt, "1e9", 60},
        {std::nullopt, std::nullopt, 60},
        {"bad", "784111800", 60}, // an unreadable Retry-After is 60, not the other header
    };
    for (const Case& c : cases)
        EXPECT_EQ(RetryDelaySeconds(c.retryAfter, c.reset, now), c.seconds)
            << (c.retryAfter ? *c.retryAfter : "-") << " / " << (c.reset ? *c.reset : "-");
}

TEST(RetryDelayTest, HttpDates)
{
    EXPECT_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
    EXPECT_EQ(ParseHttpDate("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777);
    EXPECT_EQ(ParseHttpDate("Sun Nov  6 08:49:37 1994"), 784111777);
    EXPECT_EQ(ParseHttpDate("Wed, 01 Jan 2070 00:00:00 GMT"), 3155760000);
    for (const std::string_view bad :
         {"", "GMT", "Sun, 06 Nov 1994 8:49:37 GMT", "Sun, 32 Nov 1994 08:49:37 GMT",
          "Sun, 06 Nov 1994 24:00:00 GMT", "Sun, 06 Nov 994 08:49:37 GMT",
          "Sun, 06 Nov 1994 08:49:37"})
        EXPECT_EQ(ParseHttpDate(bad), std::nullopt) << bad;
}

} // namespace
