#pragma once

#include <memory>
#include <utility>

#include "platform/app/Clock.h"
#include "platform/app/ManualClock.h"

namespace testsupport {

// Installs a manual clock (a new one at 0 ms unless one is given) as the clock of real time for as
// long as it exists, as a window installs its real clock beside the game's step clock; restores the
// previous one afterwards.
class ManualRealTime {
public:
    explicit ManualRealTime(std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>())
        : mClock(std::move(clock)), mPrevious(platform::Clock::installRealTime(mClock)) {}
    ~ManualRealTime() { platform::Clock::installRealTime(mPrevious); }
    ManualRealTime(const ManualRealTime&) = delete;
    ManualRealTime& operator=(const ManualRealTime&) = delete;

    platform::ManualClock& clock() const noexcept { return *mClock; }
    const std::shared_ptr<platform::ManualClock>& sharedClock() const noexcept { return mClock; }

private:
    std::shared_ptr<platform::ManualClock> mClock;
    std::shared_ptr<platform::Clock> mPrevious;
};

}  // namespace testsupport
