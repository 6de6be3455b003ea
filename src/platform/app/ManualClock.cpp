/*
 * Stores time as integer units of 1/60000 s, and each move forward is announced to the clock
 * observers. The date is kept as an offset from the reading at 0 ms.
 */
#include "platform/app/ManualClock.h"

#include <cmath>

namespace platform {

double ManualClock::milliseconds() const { return static_cast<double>(mUnits) / UNITS_PER_MILLISECOND; }

double ManualClock::dateMilliseconds() const { return mDateAtZero + std::floor(milliseconds()); }

void ManualClock::setDate(double millisecondsSince1970) noexcept {
    // At 2500.4 ms, setting 1e12 stores 1e12 - 2500, so dateMilliseconds reads 1e12 right away.
    mDateAtZero = millisecondsSince1970 - std::floor(milliseconds());
}

void ManualClock::waitUntil(double time) {
    if (!std::isfinite(time)) return;
    const auto target = std::llround(time * UNITS_PER_MILLISECOND);
    if (target <= mUnits) return;
    mUnits = target;
    announceMove();
}

void ManualClock::advanceBy(double milliseconds) {
    if (!(milliseconds > 0.0) || !std::isfinite(milliseconds)) return;
    mUnits += std::llround(milliseconds * UNITS_PER_MILLISECOND);
    announceMove();
}

void ManualClock::advanceFrames(int count) {
    if (count <= 0) return;
    mUnits += static_cast<std::int64_t>(count) * UNITS_PER_FRAME;
    announceMove();
}

}  // namespace platform
