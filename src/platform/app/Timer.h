#pragma once

#include <cstdint>

#include "platform/util/NativeEventDispatcher.h"

namespace platform {

// The runtime's Timer: once started, raises "timer" every `delay` ms on the run loop's timers,
// `repeatCount` times (0: until stopped), then "timerComplete" and stops. stop() keeps the count,
// reset() stops and sets it back to 0. A timer that is destroyed stops. A tick that comes late
// (a long frame) fires once, and the next one follows a whole delay after it. Its ticks keep the
// clock of real time (Clock::realTime), as the run loop's timers do: in a window they go on at
// their pace while the game rests and its own clock stands still. Main thread only.
class Timer : public NativeEventDispatcher {
public:
    // RangeError 2066 for a negative or non-finite delay.
    explicit Timer(double delay, int repeatCount = 0);
    ~Timer() override;

    double delay() const noexcept { return mDelay; }
    // RangeError 2066 as above. A running timer starts its current interval again with the new delay.
    void setDelay(double delay);
    int repeatCount() const noexcept { return mRepeatCount; }
    // A running timer whose count already reached the new value completes at its next tick.
    void setRepeatCount(int count) noexcept { mRepeatCount = count; }
    int currentCount() const noexcept { return mCurrentCount; }
    bool running() const noexcept { return mRunning; }

    // Does nothing while running.
    void start();
    void stop() noexcept;
    void reset() noexcept;

private:
    static double checkedDelay(double delay);
    void scheduleTick(double delay);
    void tick(double due);
    bool isComplete() const noexcept { return mRepeatCount > 0 && mCurrentCount >= mRepeatCount; }

    double mDelay;
    int mRepeatCount;
    int mCurrentCount = 0;
    bool mRunning = false;
    std::uint32_t mScheduled = 0;
};

}  // namespace platform
