#pragma once

#include <memory>

#include "platform/app/Clock.h"
#include "platform/app/ManualClock.h"

namespace testsupport {

// Installs a manual clock at 0 ms with no timers and no queued later-turn work for as long as it
// exists; restores the previous clock afterwards and drops the timers the test left behind.
class ManualTime {
public:
    ManualTime();
    ~ManualTime();
    ManualTime(const ManualTime&) = delete;
    ManualTime& operator=(const ManualTime&) = delete;

    platform::ManualClock& clock() const noexcept { return *mClock; }
    const std::shared_ptr<platform::ManualClock>& sharedClock() const noexcept { return mClock; }

private:
    std::shared_ptr<platform::ManualClock> mClock;
    std::shared_ptr<platform::Clock> mPrevious;
};

}  // namespace testsupport
