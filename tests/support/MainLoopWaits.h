#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/app/MainLoop.h"
#include "platform/app/RunLoop.h"
#include "platform/app/TimerQueue.h"

namespace testsupport {

// Runs turns of the main loop (timers, then later-turn work) until `done` holds or `limit` of wall
// time has passed; returns whether `done` holds.
inline bool runUntil(const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(15000)) {
    platform::RunLoop loop(nullptr);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        loop.runTurn();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs turns until no timer is scheduled and no later-turn work is queued: with no other timers
// about, every HTTP exchange has then ended (the network poll is a timer while any is under way).
inline bool runUntilIdle(std::chrono::milliseconds limit = std::chrono::milliseconds(15000)) {
    return runUntil([] { return !platform::TimerQueue::nextDueTime() && !platform::MainLoop::hasPending(); }, limit);
}

}  // namespace testsupport
