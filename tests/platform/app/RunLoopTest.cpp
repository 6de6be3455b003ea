#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/Clock.h"
#include "platform/app/MainLoop.h"
#include "platform/app/NativeApplication.h"
#include "platform/app/RunLoop.h"
#include "platform/app/TimerQueue.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/stage/NativeMouseEvent.h"
#include "support/ManualTime.h"
#include "support/TraceCapture.h"

namespace {

using platform::HeadlessStage;
using platform::NativeEventDispatcher;
using platform::RunLoop;
using platform::Stage;

struct RunLoopTest : ::testing::Test {
    testsupport::ManualTime time;
    std::shared_ptr<HeadlessStage> stage = std::make_shared<HeadlessStage>(platform::DeviceProfile::named("desktop"));
    RunLoop loop{stage};
    std::vector<std::string> order;

    NativeEventDispatcher::NativeListener record(std::string what) {
        return NativeEventDispatcher::NativeListener::of([this, what] { order.push_back(what); });
    }
};

TEST_F(RunLoopTest, ATurnDeliversInputThenDueTimersThenFinishedWorkThenEnterFrame) {
    stage->addEventListener(Stage::ENTER_FRAME, record("enterFrame"));
    stage->addEventListener(platform::NativeMouseEvent::MOUSE_DOWN, record("input"));
    platform::setTimeout([this] { order.push_back("timer"); }, 0);
    platform::MainLoop::post([this] { order.push_back("finished work"); });
    stage->mouseDown(10, 10);
    loop.runTurn();
    EXPECT_EQ(order, (std::vector<std::string>{"input", "timer", "finished work", "enterFrame"}));
}

TEST_F(RunLoopTest, TurnsFollowEachOtherAtSixtyFramesASecondOnTheManualClock) {
    std::vector<int> times;
    stage->addEventListener(Stage::ENTER_FRAME,
                            NativeEventDispatcher::NativeListener::of([&] { times.push_back(platform::getTimer()); }));
    loop.runFrames(4);
    EXPECT_EQ(times, (std::vector<int>{0, 16, 33, 50}));
    loop.runFrames(176);
    EXPECT_EQ(time.clock().milliseconds(), 3000.0) << "180 turns take exactly 3 s of manual time";
}

TEST_F(RunLoopTest, QuitAndAClosedStageEndTheLoopAfterTheCurrentTurn) {
    int frames = 0;
    stage->addEventListener(Stage::ENTER_FRAME, NativeEventDispatcher::NativeListener::of([&] {
                                if (++frames == 3) loop.quit();
                            }));
    loop.run();
    EXPECT_EQ(frames, 3);

    stage->close();
    loop.run();
    EXPECT_EQ(frames, 4) << "the turn that delivers the close request still runs";
    EXPECT_TRUE(stage->closeRequested());
}

TEST_F(RunLoopTest, AnErrorInAFrameHandlerIsTracedAndTheLoopGoesOn) {
    testsupport::TraceCapture trace;
    int frames = 0;
    stage->addEventListener(Stage::ENTER_FRAME, NativeEventDispatcher::NativeListener::of([&] {
                                ++frames;
                                throw std::runtime_error("frame failed");
                            }));
    loop.runFrames(2);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"Error: frame failed", "Error: frame failed"}));
}

TEST_F(RunLoopTest, TheApplicationRaisesExitingOnceWhenTheLoopEndsByQuitOrClose) {
    const auto previous = platform::NativeApplication::nativeApplication();
    const auto application = std::make_shared<platform::NativeApplication>();
    platform::NativeApplication::setNativeApplication(application);
    int exiting = 0;
    application->addEventListener(platform::NativeApplication::EXITING,
                                  NativeEventDispatcher::NativeListener::of([&] { ++exiting; }));
    loop.runFrames(3);
    EXPECT_EQ(exiting, 0) << "turns that merely ran out are no exit";
    stage->addEventListener(Stage::ENTER_FRAME, NativeEventDispatcher::NativeListener::of([&] { loop.quit(); }));
    loop.run();
    EXPECT_EQ(exiting, 1);
    stage->close();
    loop.runFrames(5);
    loop.run();
    EXPECT_EQ(exiting, 1) << "raised once";
    platform::NativeApplication::setNativeApplication(previous);
}

TEST(RunLoopWithoutStageTest, RunsTimersAndFinishedWork) {
    testsupport::ManualTime time;
    RunLoop loop(nullptr);
    int ran = 0;
    platform::setTimeout([&] { ++ran; }, 20);
    platform::MainLoop::post([&] { ++ran; });
    loop.runFrames(3);
    EXPECT_EQ(ran, 2);
}

}  // namespace
