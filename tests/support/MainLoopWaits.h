#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/app/RunLoop.h"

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

}  // namespace testsupport
