/*
 * Starts each test from a fresh manual clock with no timers and no queued later-turn work, and
 * restores the earlier clock when destroyed.
 */
#include "support/ManualTime.h"

#include "platform/app/MainLoop.h"
#include "platform/app/TimerQueue.h"

namespace testsupport {

ManualTime::ManualTime() : mClock(std::make_shared<platform::ManualClock>()) {
    platform::TimerQueue::clear();
    while (platform::MainLoop::hasPending()) platform::MainLoop::runPending();
    mPrevious = platform::Clock::install(mClock);
}

ManualTime::~ManualTime() {
    platform::TimerQueue::clear();
    platform::Clock::install(mPrevious);
}

}  // namespace testsupport
