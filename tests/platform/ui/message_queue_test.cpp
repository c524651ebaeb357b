/*
 * Tests the message queue and timers under a manual clock, which the fixture installs for each
 * test, so time moves only when a test advances it. Tests cover the order of posted messages and
 * timers, how timers behave when late, killed, reset or left on a destroyed window, waiting for
 * input, nested loops, tick count wrap-around, and cross-thread sends and posts. Other tests
 * register window classes with a plain procedure.
 */
#include "platform/ui/clock.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace platform;

namespace
{

// Records every message it receives, in order.
class RecordingWindow : public Window
{
public:
    // `WM_CREATE` and `WM_DESTROY` are left out, so `seen` holds only the messages a test causes.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_CREATE && message != WM_DESTROY)
            seen.push_back(MSG{Handle(), message, wParam, lParam});
        return Window::WindowProc(message, wParam, lParam);
    }
    std::vector<MSG> seen;
};

class MessageQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { window.Create(CreateParams{.parent = HWND_MESSAGE}); }
    void TearDown() override
    {
        window.Destroy();
        other.Destroy();
    }

    ManualClock clock;
    ScopedClock useClock{clock};
    RecordingWindow window;
    RecordingWindow other;
};

// The timer was due long before the posts, yet it is delivered after them. It is delivered once,
// with its id 7 in wParam.
TEST_F(MessageQueueTest, TimerComesAfterPostedMessages)
{
    SetTimer(window.Handle(), 7, 10);
    clock.Advance(50);
    PostMessage(window.Handle(), WM_APP + 1, 1, 0);
    PostMessage(window.Handle(), WM_APP + 2, 2, 0);
    PumpWaitingMessages();
    ASSERT_EQ(window.seen.size(), 3u);
    EXPECT_EQ(window.seen[0].message, WM_APP + 1);
    EXPECT_EQ(window.seen[1].message, WM_APP + 2);
    EXPECT_EQ(window.seen[2].message, WM_TIMER);
    EXPECT_EQ(window.seen[2].wParam, 7u);
}

TEST_F(MessageQueueTest, LateTimerFiresOnceNotOncePerMissedPeriod)
{
    SetTimer(window.Handle(), 1, 100);
    // Ten periods pass, but only one `WM_TIMER` is delivered. The next one is due 100 ms after
    // that delivery, at 1100, not on the old schedule.
    clock.Advance(1000);
    PumpWaitingMessages();
    EXPECT_EQ(window.seen.size(), 1u);
    clock.Advance(99);
    PumpWaitingMessages();
    EXPECT_EQ(window.seen.size(), 1u);
    clock.Advance(1);
    PumpWaitingMessages();
    EXPECT_EQ(window.seen.size(), 2u);
}

TEST_F(MessageQueueTest, KilledTimerNeverFiresEvenWhenAlreadyDue)
{
    SetTimer(window.Handle(), 3, 10);
    clock.Advance(20);
    EXPECT_TRUE(KillTimer(window.Handle(), 3));
    PumpWaitingMessages();
    EXPECT_TRUE(window.seen.empty());
    EXPECT_FALSE(KillTimer(window.Handle(), 3));
}

TEST_F(MessageQueueTest, SettingTimerAgainRestartsItsPeriod)
{
    SetTimer(window.Handle(), 30, 100);
    clock.Advance(90);
    // Setting the same id again restarts its count. The next due time is 90 + 100 = 190, so there
    // is no tick at 180 and one at 190.
    SetTimer(window.Handle(), 30, 100);
    clock.Advance(90);
    PumpWaitingMessages();
    EXPECT_TRUE(window.seen.empty());
    clock.Advance(10);
    PumpWaitingMessages();
    EXPECT_EQ(window.seen.size(), 1u);
}

TEST_F(MessageQueueTest, TimersOfDestroyedWindowAreGone)
{
    other.Create(CreateParams{.parent = HWND_MESSAGE});
    const HWND gone = other.Handle();
    SetTimer(gone, 1, 10);
    PostMessage(gone, WM_APP, 0, 0);
    // Destroying the window drops both its pending post and its timer. Posting to the old handle
    // afterwards fails.
    other.Destroy();
    clock.Advance(100);
    PumpWaitingMessages();
    EXPECT_TRUE(other.seen.empty());
    EXPECT_FALSE(PostMessage(gone, WM_APP, 0, 0));
}

TEST_F(MessageQueueTest, WaitForInputReturnsWhenTimerFallsDue)
{
    SetTimer(window.Handle(), 1, 40);
    const auto start = clock.NowMs();
    // The wait returns true once the timer falls due. The clock has moved exactly 40 ms, and
    // nothing is dispatched.
    EXPECT_TRUE(MsgWaitForInput(1000));
    EXPECT_EQ(clock.NowMs() - start, 40u);
    EXPECT_FALSE(window.seen.size());
    KillTimer(window.Handle(), 1);
    // With no timer and no messages, the wait runs its full 25 ms and returns false.
    EXPECT_FALSE(MsgWaitForInput(25));
}

TEST_F(MessageQueueTest, NestedLoopDispatchesOtherWindowsTimersAndPosts)
{
    other.Create(CreateParams{.parent = HWND_MESSAGE});
    SetTimer(other.Handle(), 5, 20);
    PostMessage(other.Handle(), WM_APP + 9, 0, 0);
    int ticks = 0;
    // The loop ends from inside a dispatched timer message of another window.
    RunMessageLoopUntil(
        [&]
        {
            ticks =
                static_cast<int>(std::count_if(other.seen.begin(), other.seen.end(),
                                               [](const MSG& m) { return m.message == WM_TIMER; }));
            return ticks >= 3;
        });
    // The posted message is dispatched before any of the three ticks.
    ASSERT_GE(other.seen.size(), 4u);
    EXPECT_EQ(other.seen[0].message, WM_APP + 9);
    EXPECT_EQ(ticks, 3);
}

TEST_F(MessageQueueTest, TickCountWrapsAt32Bits)
{
    // `GetTickCount` keeps only the low 32 bits of the 64-bit millisecond count, so 0x1'0000'0005
    // becomes 5.
    clock.SetNowMs(0x1'0000'0005ull);
    EXPECT_EQ(GetTickCount(), 5u);
}

// Uses real threads and real time, with no manual clock. Sends from another thread are queued and
// arrive on the window's thread in the order they were sent.
TEST(MessageQueueThreads, NotifySendFromWorkerArrivesOnOwnerThreadInOrder)
{
    RecordingWindow window;
    window.Create(CreateParams{.parent = HWND_MESSAGE});
    const HWND target = window.Handle();
    constexpr int kCount = 500;
    std::thread worker(
        [target]
        {
            for (int i = 0; i < kCount; ++i)
                SendNotifyMessage(target, WM_APP + 0x30, static_cast<WPARAM>(i), 0);
        });
    // Pumps one message at a time and waits up to 100 ms when the queue is empty, until all 500
    // have arrived.
    while (window.seen.size() < static_cast<size_t>(kCount))
        if (!PumpOneMessage())
            MsgWaitForInput(100);
    worker.join();
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(window.seen[static_cast<size_t>(i)].wParam, static_cast<WPARAM>(i));
}

TEST(MessageQueueThreads, NotifySendOnOwnerThreadRunsAtOnce)
{
    RecordingWindow window;
    window.Create(CreateParams{.parent = HWND_MESSAGE});
    // On the window's own thread the send runs the procedure at once, with no pumping.
    SendNotifyMessage(window.Handle(), WM_APP, 4, 0);
    ASSERT_EQ(window.seen.size(), 1u);
    EXPECT_EQ(window.seen[0].wParam, 4u);
}

TEST(MessageQueueThreads, PostFromWorkerWakesWaitingThread)
{
    RecordingWindow window;
    window.Create(CreateParams{.parent = HWND_MESSAGE});
    std::thread worker([target = window.Handle()] { PostMessage(target, WM_APP, 1, 0); });
    // The wait returns as soon as the worker's post arrives, long before the 10 s limit.
    EXPECT_TRUE(MsgWaitForInput(10'000));
    worker.join();
    PumpWaitingMessages();
    EXPECT_EQ(window.seen.size(), 1u);
}

// A procedure for a registered window class that destroys its own window when it gets `WM_APP`.
LRESULT CALLBACK_Proc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    // Destroys its own window from inside its procedure.
    if (message == WM_APP)
        DestroyWindow(hwnd);
    return 0;
}

TEST(ClassWindows, ProcedureMayDestroyItsOwnWindow)
{
    RegisterWindowClass(u"test_self_destroy", CALLBACK_Proc);
    // Registering a class name a second time fails.
    EXPECT_FALSE(RegisterWindowClass(u"test_self_destroy", CALLBACK_Proc));
    const HWND hwnd =
        CreateWindowOfClass(u"test_self_destroy", CreateParams{.parent = HWND_MESSAGE});
    ASSERT_TRUE(hwnd);
    SetWindowLongPtr(hwnd, GWLP_USERDATA, 42);
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWLP_USERDATA), 42);
    PostMessage(hwnd, WM_APP, 0, 0);
    PumpWaitingMessages();
    // The window destroyed itself while handling the posted message, so its handle is no longer
    // valid.
    EXPECT_FALSE(IsWindow(hwnd));
}

} // namespace
