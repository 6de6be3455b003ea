#pragma once

#include <chrono>

#include "platform/app/Clock.h"

namespace platform {

// Wall time from a monotonic source, counted from the clock's construction.
class RealClock : public Clock {
public:
    RealClock() : mStart(std::chrono::steady_clock::now()) {}

    double milliseconds() const override;
    void waitUntil(double time) override;

private:
    std::chrono::steady_clock::time_point mStart;
};

}  // namespace platform
