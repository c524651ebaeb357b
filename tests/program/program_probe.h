// Waiting on a started copy of the program from outside, as the tests of
// the program as a process do.
#pragma once

#include "app/brindle_app.h"
#include "platform/process/single_instance.h"

#include <chrono>
#include <functional>
#include <thread>

namespace program_testing
{

// True while a copy of the program (any, on this machine) holds its lock.
inline bool LockHeldElsewhere()
{
    platform::InstanceLock probe(kInstanceMutexName);
    return !probe.Acquired() && probe.AlreadyExists();
}

// Checks `condition` every 10 ms until it holds or `limit` has passed.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

} // namespace program_testing
