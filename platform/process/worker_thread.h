// Worker threads that can be waited for with a time-out. A thread that
// outlives its wait is abandoned, never killed: it runs on detached, and
// whatever it uses is kept alive by shared ownership, so it can never touch
// freed memory.
//
// Bodies run on a pool of threads: a thread that has run its body waits a
// few seconds for the next one before it ends, so a burst of short-lived
// workers does not pay for a new thread each time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform
{

class WorkerThread
{
public:
    // Starts `body` on a thread at once. Null when no thread can be had (the
    // system refuses a new one and none is idle); `body` is then dropped
    // unrun.
    static std::shared_ptr<WorkerThread> Start(std::function<void()> body);

    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // True when the body has returned and let go of everything it held.
    bool Finished() const;

    // Waits at most `ms` for the body to return; true when it has.
    bool Wait(std::uint32_t ms) const;

    // Stops caring about a thread that is still running: from now on it runs
    // to its end on its own. Waiting is still possible.
    void Abandon();

private:
    struct State
    {
        mutable std::mutex mutex;
        mutable std::condition_variable done;
        bool finished = false;
    };

    WorkerThread() = default;

    std::shared_ptr<State> state = std::make_shared<State>();
};

// Waits for all `threads` together, at most `ms` in total; returns true when
// all of them have finished.
bool WaitForAll(const std::vector<std::shared_ptr<WorkerThread>>& threads, std::uint32_t ms);

// For tests: while an object of this class lives, WorkerThread::Start fails
// as when the system has no thread to give, after the first `succeedFirst`
// starts (on any thread).
class ScopedThreadStartFailure
{
public:
    explicit ScopedThreadStartFailure(int succeedFirst = 0);
    ~ScopedThreadStartFailure();
    ScopedThreadStartFailure(const ScopedThreadStartFailure&) = delete;
    ScopedThreadStartFailure& operator=(const ScopedThreadStartFailure&) = delete;
};

} // namespace platform
