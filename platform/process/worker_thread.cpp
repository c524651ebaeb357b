#include "platform/process/worker_thread.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <semaphore>
#include <system_error>
#include <thread>

namespace platform
{

namespace
{

// How long a thread that has run its body waits for another one.
constexpr auto IDLE_LIFETIME = std::chrono::seconds(5);

class ThreadPool
{
public:
    // Hands `task` to an idle thread or to a new one; false when there is
    // neither.
    bool Run(std::function<void()>& task)
    {
        Idle* chosen = nullptr;
        {
            std::lock_guard lock(mutex);
            if (!idle.empty())
            {
                chosen = idle.back();
                idle.pop_back();
            }
        }
        if (chosen)
        {
            // Woken on its own semaphore: the caller never waits for threads
            // woken before it, as a signal on a shared condition may.
            chosen->task = std::move(task);
            chosen->handed.release();
            return true;
        }
        try
        {
            std::thread([this, first = std::move(task)]() mutable { Serve(std::move(first)); })
                .detach();
            return true;
        }
        catch (const std::system_error&)
        {
            return false;
        }
    }

private:
    // A thread waiting for its next task.
    struct Idle
    {
        std::function<void()> task;
        std::binary_semaphore handed{0};
    };

    void Serve(std::function<void()> task)
    {
        // Background work: a worker that wakes up waits for its turn rather
        // than preempting the user-interface thread.
        const sched_param batch{};
        pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
        Idle self;
        for (;;)
        {
            task();
            task = nullptr;
            {
                std::lock_guard lock(mutex);
                idle.push_back(&self);
            }
            if (!self.handed.try_acquire_for(IDLE_LIFETIME))
            {
                std::unique_lock lock(mutex);
                if (const auto it = std::find(idle.begin(), idle.end(), &self); it != idle.end())
                {
                    idle.erase(it);
                    return;
                }
                // Chosen just now: the task is on its way.
                lock.unlock();
                self.handed.acquire();
            }
            task = std::move(self.task);
        }
    }

    std::mutex mutex;
    std::vector<Idle*> idle; // the last to become idle is chosen first
};

ThreadPool& Pool()
{
    // Never destroyed: idle threads may still wait on it while the process
    // exits.
    static ThreadPool* pool = new ThreadPool;
    return *pool;
}

// Starts that still succeed before every start fails; negative: none fails.
std::atomic<int> startsBeforeFailure{-1};

bool StartRefused()
{
    int left = startsBeforeFailure.load();
    while (left > 0 && !startsBeforeFailure.compare_exchange_weak(left, left - 1))
    {
    }
    return left == 0;
}

} // namespace

std::shared_ptr<WorkerThread> WorkerThread::Start(std::function<void()> body)
{
    if (StartRefused())
        return nullptr;
    std::shared_ptr<WorkerThread> worker(new WorkerThread());
    // The task holds only the shared state and its own body, so it may
    // outlive the WorkerThread object safely. The body lets go of what it
    // holds before the worker counts as finished.
    std::function<void()> task = [state = worker->state, body = std::move(body)]() mutable
    {
        body();
        body = nullptr;
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->done.notify_all();
    };
    if (!Pool().Run(task))
        return nullptr;
    return worker;
}

WorkerThread::~WorkerThread() = default;

bool WorkerThread::Finished() const
{
    std::lock_guard lock(state->mutex);
    return state->finished;
}

bool WorkerThread::Wait(std::uint32_t ms) const
{
    std::unique_lock lock(state->mutex);
    return state->done.wait_for(lock, std::chrono::milliseconds(ms),
                                [this] { return state->finished; });
}

void WorkerThread::Abandon()
{
    // The thread is detached from the start; abandoning it only means that
    // nobody waits for it any more.
}

bool WaitForAll(const std::vector<std::shared_ptr<WorkerThread>>& threads, std::uint32_t ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (const auto& thread : threads)
    {
        const auto now = std::chrono::steady_clock::now();
        const auto left =
            now < deadline ? std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now)
                           : std::chrono::milliseconds(0);
        if (!thread->Wait(static_cast<std::uint32_t>(left.count())))
            return false;
    }
    return true;
}

ScopedThreadStartFailure::ScopedThreadStartFailure(int succeedFirst)
{
    startsBeforeFailure.store(succeedFirst < 0 ? 0 : succeedFirst);
}

ScopedThreadStartFailure::~ScopedThreadStartFailure()
{
    startsBeforeFailure.store(-1);
}

} // namespace platform
