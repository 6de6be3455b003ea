#include "platform/app/RunLoop.h"

#include <algorithm>
#include <optional>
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
    if (mStage && mStage->atRest()) {
        runRestingTurn();
        return;
    }
    // After a rest the steps count from now, as after a stall.
    if (std::exchange(mRested, false)) mSteps.restart();
    const double start = mRealTime->milliseconds();
    const int steps = mSteps.stepsFor(start, mDisplayPaced);
    const std::uint64_t shownBefore = mStage ? mStage->framesShown() : 0;
    for (int step = 1; step <= steps && !shouldStop(); ++step) {
        if (mStage) deliverInputBefore(step, steps);
        runStep(step == steps);
    }
    if (!mStage) return;
    if (steps == 0) mStage->processNativeEvents();
    mStage->finishTurn();
    noteShown(start, mStage->framesShown() != shownBefore);
}

// Input goes before the first step at or after its arrival; what arrived since the last step fell
// due (up to the moment it is read) goes before that step, less than a step early rather than a
// frame late.
void RunLoop::deliverInputBefore(int step, int steps) {
    if (step == steps) {
        mStage->processNativeEvents();
    } else {
        mStage->processNativeEventsUntil(mSteps.stepTime(step));
    }
}

void RunLoop::runRestingTurn() {
    mRested = true;
    mDisplayPaced = false;
    mRestTurnStart = mRealTime->milliseconds();
    // Only an event may have changed the picture: a step then lets it be drawn and heard.
    if (mStage->processNativeEvents() && !shouldStop()) {
        runStep(true);
    } else {
        TimerQueue::runDue();
        MainLoop::runPending();
    }
    mStage->finishTurn();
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

void RunLoop::noteShown(double turnStart, bool shown) {
    const bool paced = shown && mStage->syncedRefreshRate() > 0.0;
    if (paced && mDisplayPaced) {
        checkSync(turnStart - mLastPacedTurnStart);
    } else {
        mSyncCheck = SyncCheck{};
    }
    if (paced) mLastPacedTurnStart = turnStart;
    mDisplayPaced = paced;
}

// A sync that waits shows at most about one frame per refresh, however late some frames are and
// however long the machine keeps the loop from running; only a sync that does not wait shows
// frames faster than the display refreshes, turn after turn.
void RunLoop::checkSync(double interval) {
    mSyncCheck.intervals += interval;
    if (++mSyncCheck.turns < SYNC_CHECK_TURNS) return;
    const double meanInterval = mSyncCheck.intervals / static_cast<double>(mSyncCheck.turns);
    mSyncCheck = SyncCheck{};
    const double refreshInterval = 1000.0 / mStage->syncedRefreshRate();
    if (meanInterval >= SYNC_WAIT_SHARE * refreshInterval) return;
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
    if (mRested && mStage->atRest()) {
        waitAtRest();
        return;
    }
    // The display's refresh paced the turn already.
    if (!mDisplayPaced) mRealTime->waitUntil(mSteps.nextStepDue());
}

// At rest the loop waits for an event, finished work or a due timer; work or a timer that is due
// again and again (a transfer's polling, writes under way) wakes it at most once a step.
void RunLoop::waitAtRest() {
    std::optional<double> due = TimerQueue::nextDueTime();
    if (MainLoop::hasPending()) due = mRestTurnStart;
    double wait = REST_WAIT_MILLISECONDS;
    if (due) {
        const double wakeAt = std::max(*due, mRestTurnStart + FrameSteps::STEP_MILLISECONDS);
        wait = std::min(wait, wakeAt - mRealTime->milliseconds());
    }
    if (wait > 0.0) mStage->waitForNativeEvents(wait);
}

}  // namespace platform
