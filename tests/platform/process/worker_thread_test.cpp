// Worker threads: waiting with a time-out, abandoning, many at once, and
// starts that fail.
#include "platform/process/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using platform::WorkerThread;

TEST(WorkerThread, WaitTimesOutOnABusyBodyAndSucceedsOnceItReturns)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    auto worker = WorkerThread::Start(
        [&]
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return release; });
        });
    ASSERT_TRUE(worker);
    // The body blocks until release, so a 20 ms wait fails and the worker is not finished.
    EXPECT_FALSE(worker->Wait(20));
    EXPECT_FALSE(worker->Finished());
    worker->Abandon(); // still waitable
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    // Once released the body returns, so Wait succeeds and Finished then reads true.
    EXPECT_TRUE(worker->Wait(5000));
    EXPECT_TRUE(worker->Finished());
}

// An abandoned worker whose last handle goes while it runs still runs to
// its end, and then lets go of what its body held.
TEST(WorkerThread, AnAbandonedWorkerOutlivesItsHandleAndEndsOnItsOwn)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    bool ran = false;
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    {
        // The only handle lives in this block; it ends while the body still blocks, leaving the
        // moved-in held owned by the body alone.
        auto worker = WorkerThread::Start(
            [&, held = std::move(held)]
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return release; });
                // Set under the mutex and notified, so the wait_for below sees it.
                ran = *held == 7;
                changed.notify_all();
            });
        ASSERT_TRUE(worker);
        EXPECT_FALSE(worker->Wait(10));
        worker->Abandon();
    }
    std::unique_lock lock(mutex);
    release = true;
    changed.notify_all();
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return ran; }));
    lock.unlock();
    // The capture is let go after the body returns, possibly a little later, so the weak pointer
    // is polled for up to 1000 × 5 ms = 5 s.
    for (int i = 0; i < 1000 && !watch.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(watch.expired());
}

TEST(WorkerThread, AFinishedWorkerHoldsNothingOfItsBody)
{
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    // The body owns the only reference to held, so it must be gone by the time Wait succeeds.
    auto worker = WorkerThread::Start([held = std::move(held)] {});
    ASSERT_TRUE(worker);
    ASSERT_TRUE(worker->Wait(5000));
    EXPECT_TRUE(watch.expired());
}

TEST(WorkerThread, AsManyRunAtOnceAsAreStarted)
{
    // Each body waits until all have started: a pool that ran fewer at once
    // would never finish them.
    constexpr int COUNT = 64;
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    std::vector<std::shared_ptr<WorkerThread>> workers;
    for (int i = 0; i < COUNT; ++i)
    {
        workers.push_back(WorkerThread::Start(
            [&]
            {
                std::unique_lock lock(mutex);
                ++running;
                changed.notify_all();
                // The 10 s cap ends the wait even if some body never starts, so the test fails on
                // the running count rather than hanging.
                changed.wait_for(lock, std::chrono::seconds(10), [&] { return running == COUNT; });
            }));
        ASSERT_TRUE(workers.back());
    }
    EXPECT_TRUE(platform::WaitForAll(workers, 10000));
    std::lock_guard lock(mutex);
    EXPECT_EQ(running, COUNT);
}

TEST(WorkerThread, RefusedStartsRunNothingAndLetGoOfTheBody)
{
    std::atomic<int> ran{0};
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    {
        // In this scope the first start goes through and every later one is refused, as the checks
        // below show.
        platform::ScopedThreadStartFailure noThreads(1);
        auto first = WorkerThread::Start([&] { ++ran; });
        ASSERT_TRUE(first);
        EXPECT_TRUE(first->Wait(5000));
        // A refused start returns nullptr, runs nothing and must still release the body it was
        // given.
        EXPECT_EQ(WorkerThread::Start([&ran, held = std::move(held)] { ++ran; }), nullptr);
        EXPECT_EQ(WorkerThread::Start([&] { ++ran; }), nullptr);
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(ran.load(), 1);
    // With the scope ended, starts succeed again.
    auto after = WorkerThread::Start([&] { ++ran; });
    ASSERT_TRUE(after);
    EXPECT_TRUE(after->Wait(5000));
    EXPECT_EQ(ran.load(), 2);
}
