/*
 * Swaps a manual clock in as the real-time clock for the object's lifetime, and steps a stage
 * through one window frame of catch-up steps.
 */
#include "support/ManualRealTime.h"

#include <algorithm>
#include <utility>

#include "platform/stage/Stage.h"

namespace testsupport {

ManualRealTime::ManualRealTime(std::shared_ptr<platform::ManualClock> clock)
    : mClock(std::move(clock)), mPrevious(platform::Clock::installRealTime(mClock)) {}

ManualRealTime::~ManualRealTime() { platform::Clock::installRealTime(mPrevious); }

void ManualRealTime::drawFrame(platform::Stage& stage, platform::ManualClock& gameTime, double milliseconds,
                               int steps) const {
    mClock->advanceBy(milliseconds);
    // A step count below 1 still runs one step.
    const int count = std::max(steps, 1);
    for (int step = 1; step <= count; ++step) {
        // With steps 5, steps 1 to 4 skip drawing and step 5 draws; drawing is switched back on so
        // later callers find it on. gameTime then moves 5 frames.
        stage.setDrawsFrame(step == count);
        stage.dispatchEnterFrame();
        stage.setDrawsFrame(true);
        gameTime.advanceFrames(1);
    }
}

}  // namespace testsupport
