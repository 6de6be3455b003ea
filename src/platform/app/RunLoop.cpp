#include "platform/app/RunLoop.h"

#include <utility>

#include "platform/app/Clock.h"
#include "platform/app/MainLoop.h"
#include "platform/app/NativeApplication.h"
#include "platform/app/TerminationSignals.h"
#include "platform/app/TimerQueue.h"
#include "platform/stage/Stage.h"

namespace platform {

namespace {
constexpr double FRAME_INTERVAL = 1000.0 / RunLoop::FRAME_RATE;
}  // namespace

RunLoop::RunLoop(std::shared_ptr<Stage> stage) : mStage(std::move(stage)) {}

void RunLoop::runTurn() {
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

void RunLoop::waitForNextFrame() {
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

}  // namespace platform
