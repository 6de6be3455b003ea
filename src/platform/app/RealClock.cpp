/*
 * Reads milliseconds since construction from the steady clock and sleeps until a given time on
 * that count.
 */
#include "platform/app/RealClock.h"

#include <thread>

namespace platform {

double RealClock::milliseconds() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mStart).count();
}

void RealClock::waitUntil(double time) {
    const double remaining = time - milliseconds();
    if (remaining > 0.0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(remaining));
    // Runs even when the time had already passed and no sleep happened.
    announceMove();
}

}  // namespace platform
