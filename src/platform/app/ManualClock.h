#pragma once

#include <cstdint>

#include "platform/app/Clock.h"

namespace platform {

// A clock that moves only when told to: tests and headless runs step it by whole frames of
// 1/60 s or by milliseconds. Time is kept in exact units of 1/60000 s, so that frames and
// milliseconds add up without rounding drift (180 frames read exactly 3000 ms). Its calendar
// date moves with it, from DEFAULT_DATE unless set, so that runs on it are the same every time.
class ManualClock : public Clock {
public:
    static constexpr double FRAME_RATE = 60.0;
    // 2023-11-14 22:13:20 UTC.
    static constexpr double DEFAULT_DATE = 1.7e12;

    double milliseconds() const override;
    // The date when the clock read 0 ms, plus the clock's whole milliseconds.
    double dateMilliseconds() const override;
    // Makes the date read `millisecondsSince1970` now; the clock's own time does not change.
    void setDate(double millisecondsSince1970) noexcept;
    // Moves the clock forward to `time` (rounded to the clock's unit); never backward.
    void waitUntil(double time) override;

    // Moves the clock forward; negative amounts are ignored.
    void advanceBy(double milliseconds);
    void advanceFrames(int count = 1);

private:
    static constexpr std::int64_t UNITS_PER_MILLISECOND = 60;
    static constexpr std::int64_t UNITS_PER_FRAME = 1000;

    std::int64_t mUnits = 0;
    double mDateAtZero = DEFAULT_DATE;
};

}  // namespace platform
