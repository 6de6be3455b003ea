#include "platform/app/FrameSteps.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Times on the grid are sums of fractions of a millisecond: a step due within this much of a
// frame's start counts as due.
constexpr double DUE_TOLERANCE = 1e-6;
constexpr double CATCH_UP_LIMIT = FrameSteps::MAX_STEPS_PER_FRAME * FrameSteps::STEP_MILLISECONDS;
}  // namespace

int FrameSteps::stepsFor(double now, bool displayPaced) {
    if (!mStarted) return restartAt(now);
    const double gap = std::max(0.0, now - mLastFrame);
    const bool stalled =
        gap > STALL_MILLISECONDS || (mGapCount > 0 && gap > CATCH_UP_LIMIT && gap > STALL_FACTOR * typicalGap());
    if (stalled) return restartAt(now);
    mLastFrame = now;
    remember(gap, displayPaced);
    const double refresh = typicalGap();
    if (!snapsToRefresh(refresh)) return stepsOnGrid(now);
    // One step per refresh passed, the last at this frame; the grid goes on from this frame should
    // the snap end.
    mGridStart = now;
    mStepsSinceGridStart = 1;
    const int steps = static_cast<int>(std::clamp<long long>(std::llround(gap / refresh), 0, MAX_STEPS_PER_FRAME));
    mStepSpacing = refresh;
    mFirstStepTime = now - (steps - 1) * refresh;
    return steps;
}

double FrameSteps::stepTime(int step) const noexcept { return mFirstStepTime + (step - 1) * mStepSpacing; }

double FrameSteps::nextStepDue() const noexcept {
    return mGridStart + static_cast<double>(mStepsSinceGridStart) * STEP_MILLISECONDS;
}

int FrameSteps::restartAt(double now) {
    mStarted = true;
    mLastFrame = now;
    mGridStart = now;
    mStepsSinceGridStart = 1;
    mFirstStepTime = now;
    return 1;
}

int FrameSteps::stepsOnGrid(double now) {
    mFirstStepTime = nextStepDue();
    mStepSpacing = STEP_MILLISECONDS;
    int steps = 0;
    while (steps < MAX_STEPS_PER_FRAME && nextStepDue() <= now + DUE_TOLERANCE) {
        ++steps;
        ++mStepsSinceGridStart;
    }
    // Beyond the catch-up limit the steps still due are dropped: the grid moves on past them.
    const double behind = now + DUE_TOLERANCE - nextStepDue();
    if (behind >= 0.0) mStepsSinceGridStart += static_cast<std::int64_t>(std::floor(behind / STEP_MILLISECONDS)) + 1;
    return steps;
}

void FrameSteps::remember(double gap, bool displayPaced) {
    mGaps[mNextGap] = gap;
    mNextGap = (mNextGap + 1) % RECENT_GAPS;
    mGapCount = std::min(mGapCount + 1, RECENT_GAPS);
    mPacedInARow = displayPaced ? mPacedInARow + 1 : 0;
}

double FrameSteps::typicalGap() const {
    if (mGapCount == 0) return STEP_MILLISECONDS;
    std::array<double, RECENT_GAPS> gaps = mGaps;
    const auto end = gaps.begin() + static_cast<std::ptrdiff_t>(mGapCount);
    const auto middle = gaps.begin() + static_cast<std::ptrdiff_t>(mGapCount / 2);
    std::nth_element(gaps.begin(), middle, end);
    return *middle;
}

bool FrameSteps::snapsToRefresh(double refresh) const {
    return mPacedInARow >= RECENT_GAPS && std::abs(refresh - STEP_MILLISECONDS) <= SNAP_TOLERANCE * STEP_MILLISECONDS;
}

}  // namespace platform
