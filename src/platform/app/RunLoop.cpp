#include "platform/app/RunLoop.h"

#include <algorithm>
#include <utility>

#include "platform/app/Clock.h"
#include "platform/app/MainLoop.h"
#include "platform/app/ManualClock.h"
#include "platform/app/NativeApplication.h"
#include "platform/app/TerminationSignals.h"
#include "platform/app/TimerQueue.h"
#include "platform/app/Trace.h"
#include "platform/stage/Stage.h"

namespace platform {

namespace {
constexpr double FRAME_INTERVAL = 1000.0 / RunLoop::FRAME_RATE;
}  // namespace

RunLoop::RunLoop(std::shared_ptr<Stage> stage) : mStage(std::move(stage)) {}

RunLoop::RunLoop(std::shared_ptr<Stage> stage, std::shared_ptr<Clock> realTime, std::shared_ptr<ManualClock> gameTime)
    : mStage(std::move(stage)), mRealTime(std::move(realTime)), mGameTime(std::move(gameTime)) {}

void RunLoop::runTurn() {
    if (mRealTime) {
        runTimedTurn();
        return;
    }
    if (mStage) mStage->processNativeEvents();
    TimerQueue::runDue();
    MainLoop::runPending();
    if (mStage) {
        mStage->dispatchEnterFrame();
        mStage->finishTurn();
    }
}

void RunLoop::run() {
    TerminationSignals::loopStarts();
    mQuit = false;
    while (!shouldStop()) {
        runTurn();
        if (shouldStop()) break;
        waitForNextFrame();
    }
    notifyExiting();
}

void RunLoop::runFrames(int count) {
    mQuit = false;
    for (int turn = 0; turn < count && !shouldStop(); ++turn) {
        runTurn();
        waitForNextFrame();
    }
    if (shouldStop()) notifyExiting();
}

bool RunLoop::shouldStop() const { return mQuit || (mStage && mStage->closeRequested()); }

void RunLoop::notifyExiting() {
    if (const auto application = NativeApplication::nativeApplication()) application->notifyExiting();
}

void RunLoop::runTimedTurn() {
    const double start = mRealTime->milliseconds();
    const int steps = mSteps.stepsFor(start, mDisplayPaced);
    const std::uint64_t shownBefore = mStage ? mStage->framesShown() : 0;
    if (mStage) mStage->processNativeEvents();
    for (int step = 1; step <= steps && !shouldStop(); ++step) runStep(step == steps);
    if (!mStage) return;
    mStage->finishTurn();
    mDisplayPaced = mStage->syncedRefreshRate() > 0.0 && mStage->framesShown() != shownBefore;
    if (mDisplayPaced) checkSync(mRealTime->milliseconds() - start);
}

void RunLoop::runStep(bool drawn) {
    TimerQueue::runDue();
    MainLoop::runPending();
    if (mStage) {
        mStage->setDrawsFrame(drawn);
        mStage->dispatchEnterFrame();
        mStage->setDrawsFrame(true);
    }
    mGameTime->advanceFrames(1);
}

void RunLoop::checkSync(double turnDuration) {
    mSyncedTurns[mSyncedTurnCount % SYNC_CHECK_TURNS] = turnDuration;
    if (++mSyncedTurnCount < SYNC_CHECK_TURNS) return;
    std::array<double, SYNC_CHECK_TURNS> turns = mSyncedTurns;
    const auto middle = turns.begin() + SYNC_CHECK_TURNS / 2;
    std::nth_element(turns.begin(), middle, turns.end());
    const double refreshInterval = 1000.0 / mStage->syncedRefreshRate();
    if (*middle >= SYNC_WAIT_SHARE * refreshInterval) return;
    trace("[platform] Vertical sync does not wait for the display here: frames follow the timer");
    mStage->useVerticalSync(false);
    mDisplayPaced = false;
}

void RunLoop::waitForNextFrame() {
    if (mRealTime) {
        waitForNextStep();
        return;
    }
    Clock& clock = Clock::current();
    const double now = clock.milliseconds();
    if (!mPaced) {
        mPaced = true;
        mFirstFrameTime = now;
        mFramesPaced = 0;
    }
    // Frame times are counted from the first frame so that they do not drift; after a stall of
    // more than a frame the count starts again from now instead of running to catch up.
    double next = mFirstFrameTime + static_cast<double>(++mFramesPaced) * FRAME_INTERVAL;
    if (now > next + FRAME_INTERVAL) {
        mFirstFrameTime = now;
        mFramesPaced = 1;
        next = now + FRAME_INTERVAL;
    }
    clock.waitUntil(next);
}

void RunLoop::waitForNextStep() {
    // The display's refresh paced the turn already.
    if (!mDisplayPaced) mRealTime->waitUntil(mSteps.nextStepDue());
}

}  // namespace platform
