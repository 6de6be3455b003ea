#pragma once

#include <memory>

#include "platform/app/Clock.h"
#include "platform/app/ManualClock.h"

namespace platform {
class Stage;
}  // namespace platform

namespace testsupport {

// Installs a manual clock (a new one at 0 ms unless one is given) as the clock of real time
// (Clock::installRealTime) for as long as it exists, as a window installs its real clock beside the
// game's step clock; restores the previous one afterwards. Pair it with ManualTime for the game's
// clock.
class ManualRealTime {
public:
    explicit ManualRealTime(std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>());
    ~ManualRealTime();
    ManualRealTime(const ManualRealTime&) = delete;
    ManualRealTime& operator=(const ManualRealTime&) = delete;

    platform::ManualClock& clock() const noexcept { return *mClock; }
    const std::shared_ptr<platform::ManualClock>& sharedClock() const noexcept { return mClock; }

    // One frame as a window's run loop runs it: `milliseconds` of real time after the previous one,
    // `steps` steps (at least one) of the stage's "enterFrame", only the last one drawing its frame
    // (Stage::drawsFrame), each followed by 1/60 s of `gameTime`.
    void drawFrame(platform::Stage& stage, platform::ManualClock& gameTime, double milliseconds, int steps) const;

private:
    std::shared_ptr<platform::ManualClock> mClock;
    std::shared_ptr<platform::Clock> mPrevious;
};

// A rate at which a window draws frames, as its run loop runs them (ManualRealTime::drawFrame): the
// real time between drawn frames and the steps before each (at most five: below 12 frames a second
// the game slows), with the frames drawn per second of real time that a frame counter reads.
struct WindowFrameRate {
    const char* name;
    double frameMilliseconds;
    int steps;
    double drawnPerSecond;
};

inline constexpr WindowFrameRate WINDOW_FRAME_RATES[] = {
    {"8 drawn frames a second, each after four steps run to catch up", 125.0, 5, 8.0},
    {"12 drawn frames a second, each after four steps run to catch up", 1000.0 / 12.0, 5, 12.0},
    {"60 drawn frames a second, one step each", 1000.0 / 60.0, 1, 60.0},
};

}  // namespace testsupport
