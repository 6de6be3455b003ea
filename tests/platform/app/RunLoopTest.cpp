/*
 * Checks RunLoop, which runs one turn at a time: input, due timers, work posted to MainLoop, then
 * the stage's ENTER_FRAME. In its simplest form it runs on a manual game clock at 60 turns a
 * second. Given a real-time clock too, the loop runs the game in fixed steps of
 * FrameSteps::STEP_MILLISECONDS. Each turn runs the steps due and draws only the last one, placing
 * input before the step it arrived by. It waits for vertical sync where the display waits, and
 * switches the sync off where it does not. A stage at rest makes the loop run no steps and wait
 * for events or timers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/Clock.h"
#include "platform/app/FrameSteps.h"
#include "platform/app/MainLoop.h"
#include "platform/app/ManualClock.h"
#include "platform/app/NativeApplication.h"
#include "platform/app/RunLoop.h"
#include "platform/app/TimerQueue.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/stage/NativeKeyboardEvent.h"
#include "platform/stage/Keyboard.h"
#include "platform/stage/NativeMouseEvent.h"
#include "support/ManualRealTime.h"
#include "support/ManualTime.h"
#include "support/TraceCapture.h"

namespace {

using platform::HeadlessStage;
using platform::NativeEventDispatcher;
using platform::RunLoop;
using platform::Stage;

// ManualTime installs a manual game clock for the test. The loop gets only the stage, so each turn
// moves the game clock by one sixtieth of a second.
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
    // The timer and the posted work were queued before the mouse press, yet the input still runs
    // first.
    loop.runTurn();
    EXPECT_EQ(order, (std::vector<std::string>{"input", "timer", "finished work", "enterFrame"}));
}

TEST_F(RunLoopTest, TurnsFollowEachOtherAtSixtyFramesASecondOnTheManualClock) {
    std::vector<int> times;
    stage->addEventListener(Stage::ENTER_FRAME,
                            NativeEventDispatcher::NativeListener::of([&] { times.push_back(platform::getTimer()); }));
    loop.runFrames(4);
    // getTimer reports whole milliseconds, so turns at 16.67 and 33.33 ms read 16 and 33.
    EXPECT_EQ(times, (std::vector<int>{0, 16, 33, 50}));
    loop.runFrames(176);
    // 180 turns of 1000/60 ms make exactly 3000 ms.
    EXPECT_EQ(time.clock().milliseconds(), 3000.0) << "180 turns take exactly 3 s of manual time";
}

TEST_F(RunLoopTest, QuitAndAClosedStageEndTheLoopAfterTheCurrentTurn) {
    int frames = 0;
    stage->addEventListener(Stage::ENTER_FRAME, NativeEventDispatcher::NativeListener::of([&] {
                                if (++frames == 3) loop.quit();
                            }));
    // run() goes on turn after turn until quit() is called, and it ends once the turn that called
    // it is over.
    loop.run();
    EXPECT_EQ(frames, 3);

    stage->close();
    // A close request ends run() after one more turn, the one that delivers the request.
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
    // Each exception escaping a frame handler is traced as one line and does not stop the next
    // turn.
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
    // runFrames ending after its count raises no EXITING. Only run() ending through quit or close
    // does.
    EXPECT_EQ(exiting, 0) << "turns that merely ran out are no exit";
    stage->addEventListener(Stage::ENTER_FRAME, NativeEventDispatcher::NativeListener::of([&] { loop.quit(); }));
    loop.run();
    EXPECT_EQ(exiting, 1);
    stage->close();
    loop.runFrames(5);
    // The loop ended by close is run again, but EXITING is not raised a second time for the same
    // application.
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
    // Without a stage the loop still runs timers and posted work. Three turns at 0, 16.7 and 33.3
    // ms pass the 20 ms timer.
    loop.runFrames(3);
    EXPECT_EQ(ran, 2);
}

// A window whose display refreshes `refreshRate` times a second of the test's real time. Under
// vertical sync, showing a frame waits for the next refresh where the sync waits; where it does not,
// it takes a set share of a refresh (none unless told).
class DisplayStage : public HeadlessStage {
public:
    // The display shares the test's real-time clock, so waiting for a refresh moves the same time
    // the loop reads.
    DisplayStage(std::shared_ptr<platform::ManualClock> realTime, double refreshRate, bool syncWaits)
        : HeadlessStage(platform::DeviceProfile::named("desktop")),
          mRealTime(std::move(realTime)),
          mRefreshRate(refreshRate),
          mSyncWaits(syncWaits) {}

    // A rate of 0 means the sync is off. The loop's useVerticalSync(false) shows up here.
    double syncedRefreshRate() const override { return mSynced ? mRefreshRate : 0.0; }
    void useVerticalSync(bool wanted) override { mSynced = wanted; }
    std::uint64_t framesShown() const override { return mShown; }
    // Called once per shown frame. Without sync it takes no time at all.
    void finishTurn() override {
        ++mShown;
        if (!mSynced) return;
        const double interval = 1000.0 / mRefreshRate;
        // A sync that does not wait only costs the set share of a refresh, so the loop can see
        // that frames are not held to the display.
        if (!mSyncWaits) {
            mRealTime->advanceBy(mUnsyncedShowShare * interval);
            return;
        }
        // The clock keeps whole units of 1/60000 s: a refresh read a little early counts as come.
        const double refreshesPassed = std::floor(mRealTime->milliseconds() / interval + 0.01);
        // Adaptive sync shows a frame that missed the refresh after the last one shown at once.
        if (refreshesPassed > mLastRefresh && mAdaptive) {
            mLastRefresh = refreshesPassed;
            return;
        }
        mLastRefresh = refreshesPassed + 1;
        // The frame waits for the refresh after the last one that passed. At 60 Hz, a frame
        // finished at 20 ms has passed refresh 1, since floor of 1.2 plus 0.01 is 1, so it waits
        // until refresh 2 at 33.3 ms.
        mRealTime->waitUntil(mLastRefresh * interval);
    }
    void useAdaptiveSync() noexcept { mAdaptive = true; }
    // Where the sync does not wait, showing a frame takes this share of a refresh.
    void takeToShow(double refreshShare) noexcept { mUnsyncedShowShare = refreshShare; }

private:
    std::shared_ptr<platform::ManualClock> mRealTime;
    double mRefreshRate;
    bool mSyncWaits;
    bool mAdaptive = false;
    double mUnsyncedShowShare = 0.0;
    // Starting at -1 lets an adaptive display show its very first frame at once.
    double mLastRefresh = -1;
    bool mSynced = true;
    std::uint64_t mShown = 0;
};

// A loop in real time as a window runs it: real time on a manual clock of the test's own, the game's
// time on the installed one.
struct RealTimeRunLoopTest : ::testing::Test {
    testsupport::ManualTime time;
    std::shared_ptr<platform::ManualClock> realTime = std::make_shared<platform::ManualClock>();
    testsupport::ManualRealTime installedRealTime{realTime};
    std::shared_ptr<HeadlessStage> stage = std::make_shared<HeadlessStage>(platform::DeviceProfile::named("desktop"));
    // The loop reads real time from realTime and moves the game clock one step at a time.
    // ManualRealTime installs realTime for timers.
    RunLoop loop{stage, realTime, time.sharedClock()};
    std::vector<std::string> order;

    NativeEventDispatcher::NativeListener recordSteps() {
        return NativeEventDispatcher::NativeListener::of([this] {
            order.push_back((stage->drawsFrame() ? "drawn step at " : "step at ") + std::to_string(platform::getTimer()));
        });
    }
};

TEST_F(RealTimeRunLoopTest, AFrameRunsTheStepsDueDrawingOnlyTheLastAndInputGoesBeforeTheStepItArrivedBy) {
    stage->addEventListener(Stage::ENTER_FRAME, recordSteps());
    loop.runFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"drawn step at 0"}));
    // After the first frame the loop waited in real time until the next step was due.
    EXPECT_EQ(realTime->milliseconds(), platform::FrameSteps::STEP_MILLISECONDS) << "waited for the next step";

    order.clear();
    realTime->advanceBy(2 * platform::FrameSteps::STEP_MILLISECONDS);
    stage->addEventListener(platform::NativeMouseEvent::MOUSE_DOWN,
                            NativeEventDispatcher::NativeListener::of([this] { order.push_back("input"); }));
    platform::setTimeout([this] { order.push_back("timer"); }, 0);
    platform::MainLoop::post([this] { order.push_back("finished work"); });
    stage->mouseDown(10, 10);
    loop.runTurn();
    // Two steps overdue, the turn runs timers and posted work first, then the steps due at 16.7
    // and 33.3 ms without drawing. The input that came by 50 ms goes before the drawn step at 50.
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "finished work", "step at 16", "step at 33", "input",
                                               "drawn step at 50"}));
}

// A turn that starts late: input that came between two of its steps goes before the later one, and
// input that came after its last step fell due goes before that step rather than a frame late.
TEST_F(RealTimeRunLoopTest, InputThatCameAfterTheLastStepFellDueGoesBeforeItNotAFrameLate) {
    stage->addEventListener(Stage::ENTER_FRAME, recordSteps());
    stage->addEventListener(platform::NativeMouseEvent::MOUSE_DOWN,
                            NativeEventDispatcher::NativeListener::of([this] { order.push_back("mouse"); }));
    stage->addEventListener(platform::NativeKeyboardEvent::KEY_DOWN,
                            NativeEventDispatcher::NativeListener::of([this] { order.push_back("key"); }));
    loop.runFrames(1);
    order.clear();
    realTime->waitUntil(20);
    stage->mouseDown(10, 10);
    realTime->waitUntil(55);
    stage->keyDown(platform::NativeKeyboardEvent::Key{platform::Keyboard::P});
    loop.runTurn();
    // The mouse came at 20 ms, between the steps due at 16.7 and 33.3, and the key came at 55 ms,
    // after the step due at 50. Each goes before the first step it had not yet passed.
    EXPECT_EQ(order, (std::vector<std::string>{"step at 16", "mouse", "step at 33", "key", "drawn step at 50"}));
}

TEST_F(RealTimeRunLoopTest, FramesThatTakeEightyMillisecondsToDrawStillRunSixtyStepsASecond) {
    int steps = 0;
    int drawn = 0;
    stage->addEventListener(Stage::ENTER_FRAME, NativeEventDispatcher::NativeListener::of([&] {
                                ++steps;
                                if (!stage->drawsFrame()) return;
                                ++drawn;
                                realTime->advanceBy(80);
                            }));
    // 80 ms a frame is 4.8 steps, under the cap, so the steps keep up with real time to within
    // five.
    loop.runFrames(125);
    EXPECT_EQ(drawn, 125);
    EXPECT_NEAR(steps, realTime->milliseconds() / platform::FrameSteps::STEP_MILLISECONDS, 5.0);
    // Game time is the step count times the step, with nothing lost to the slow frames.
    EXPECT_NEAR(time.clock().milliseconds(), steps * platform::FrameSteps::STEP_MILLISECONDS, 1e-6)
        << "the game's time moves by 1/60 s a step";
}

TEST_F(RealTimeRunLoopTest, TimersKeepRealTimeWhileFramesComeTooSlowlyForTheGameToKeepUp) {
    // Five frames a second: the game slows to 25 steps a second of real time.
    stage->addEventListener(Stage::ENTER_FRAME, NativeEventDispatcher::NativeListener::of([&] {
                                // Only the drawn step of a turn costs 200 ms, so frames come five
                                // times a second and the cap of five steps a frame gives 25 steps
                                // a second.
                                if (stage->drawsFrame()) realTime->advanceBy(200);
                            }));
    double timerRan = -1;
    platform::setTimeout([&] { timerRan = realTime->milliseconds(); }, 1000);
    while (timerRan < 0) loop.runFrames(1);
    EXPECT_NEAR(timerRan, 1000, 200) << "the timer ran at the first frame after a second of real time";
    // After a second of real time the game has run at most about 30 steps, so its clock stays
    // under 600 ms.
    EXPECT_LT(time.clock().milliseconds(), 600) << "while the game had moved less than a second";
}

struct DisplayCase {
    double refreshRate;
    double framesShown;
};

TEST(RealTimeRunLoopDisplayTest, AWaitingSyncPacesTheFramesAtTheRefreshWithSixtyStepsASecond) {
    // Over 10 s of real time the display shows its refresh rate times 10 frames: 1440 at 144 Hz
    // and 600.5 at 60.05 Hz. Each case still runs about 600 steps.
    for (const DisplayCase display : {DisplayCase{144, 1440}, DisplayCase{60.05, 600.5}, DisplayCase{50, 500}}) {
        testsupport::ManualTime time;
        const auto realTime = std::make_shared<platform::ManualClock>();
        const auto stage = std::make_shared<DisplayStage>(realTime, display.refreshRate, true);
        RunLoop loop(stage, realTime, time.sharedClock());
        int steps = 0;
        stage->addEventListener(Stage::ENTER_FRAME, NativeEventDispatcher::NativeListener::of([&] { ++steps; }));
        while (realTime->milliseconds() < 10000) loop.runFrames(1);
        EXPECT_NEAR(static_cast<double>(stage->framesShown()), display.framesShown, 2) << display.refreshRate << " Hz";
        EXPECT_NEAR(steps, 600, 2) << display.refreshRate << " Hz";
        EXPECT_GT(stage->syncedRefreshRate(), 0.0) << "the sync is kept";
    }
}

// A sync that shows frames at once, or only half a refresh apart on average, does not wait for the
// display.
TEST(RealTimeRunLoopDisplayTest, ASyncThatDoesNotWaitIsTurnedOffAndTheTimerPacesTheFrames) {
    const struct {
        const char* name;
        double refreshShare;
    } syncs[] = {{"frames shown at once", 0.0}, {"frames shown half a refresh apart", 0.5}};
    for (const auto& [name, refreshShare] : syncs) {
        SCOPED_TRACE(name);
        testsupport::ManualTime time;
        testsupport::TraceCapture trace;
        const auto realTime = std::make_shared<platform::ManualClock>();
        const auto stage = std::make_shared<DisplayStage>(realTime, 60, false);
        stage->takeToShow(refreshShare);
        RunLoop loop(stage, realTime, time.sharedClock());
        int steps = 0;
        stage->addEventListener(Stage::ENTER_FRAME, NativeEventDispatcher::NativeListener::of([&] { ++steps; }));
        // Sixty turns show that the sync does not wait; the timer paces the 600 after them.
        loop.runFrames(61);
        EXPECT_EQ(stage->syncedRefreshRate(), 0.0);
        // The switch to the timer is traced once, as this single line.
        EXPECT_EQ(trace.lines(), (std::vector<std::string>{
                                     "[platform] Vertical sync does not wait for the display here: frames follow the timer"}));
        const double turnedOff = realTime->milliseconds();
        loop.runFrames(600);
        // Once the timer paces the frames, 600 of them take 10 s of real time, give or take 20 ms.
        EXPECT_NEAR(realTime->milliseconds() - turnedOff, 10000, 20);
        EXPECT_NEAR(steps, realTime->milliseconds() / platform::FrameSteps::STEP_MILLISECONDS, 2);
    }
}

TEST(RealTimeRunLoopDisplayTest, FramesThatMissTheirRefreshOnABusyMachineKeepTheSync) {
    testsupport::ManualTime time;
    testsupport::TraceCapture trace;
    const auto realTime = std::make_shared<platform::ManualClock>();
    testsupport::ManualRealTime installedRealTime(realTime);
    const auto stage = std::make_shared<DisplayStage>(realTime, 144, true);
    stage->useAdaptiveSync();
    RunLoop loop(stage, realTime, time.sharedClock());
    // The machine keeps the loop from running between two turns in three for more than a refresh:
    // those frames miss their refresh and are shown at once, their turns taking no time at all.
    for (int turn = 0; realTime->milliseconds() < 10000; ++turn) {
        // Two turns out of three start 8 ms late, more than the 6.9 ms of a 144 Hz refresh. The
        // adaptive display shows those frames at once, so those turns take no time to show.
        if (turn % 3 != 0) realTime->advanceBy(8);
        loop.runFrames(1);
    }
    EXPECT_GT(stage->syncedRefreshRate(), 0.0) << "the sync is kept";
    // No trace line means the loop never decided that the sync does not wait.
    EXPECT_TRUE(trace.lines().empty());
}

TEST_F(RealTimeRunLoopTest, AtRestTheLoopRunsNoStepsWaitsForEventsOrTimersAndDrawsAnEventInOneStep) {
    stage->addEventListener(Stage::ENTER_FRAME, recordSteps());
    loop.runFrames(1);
    stage->setAtRest(true);
    order.clear();
    const double restStart = realTime->milliseconds();
    loop.runFrames(10);
    EXPECT_TRUE(order.empty()) << "no step at rest";
    // At rest and with nothing to do, each turn waits a whole second and runs no step.
    EXPECT_DOUBLE_EQ(realTime->milliseconds(), restStart + 10000) << "each turn waited a whole second";

    // Work posted again at every turn (a transfer's polling) wakes the loop once a step.
    std::function<void()> watch = [&watch] { platform::MainLoop::post(watch); };
    // The posted function posts the variable watch again, so the work comes back each turn.
    platform::MainLoop::post(watch);
    const double watchStart = realTime->milliseconds();
    loop.runFrames(10);
    // Each of the 10 turns ends after one step of real time, still without running a step.
    EXPECT_DOUBLE_EQ(realTime->milliseconds(), watchStart + 10 * platform::FrameSteps::STEP_MILLISECONDS);
    // Setting watch to a function that does nothing ends the chain: the queued copy posts it once
    // more, and after that nothing is posted again.
    watch = [] {};
    loop.runFrames(2);
    EXPECT_TRUE(order.empty());

    const double timerSet = realTime->milliseconds();
    double timerRan = -1;
    platform::setTimeout([&] { timerRan = realTime->milliseconds(); }, 250);
    loop.runFrames(2);
    // The wait at rest ends exactly when the 250 ms timer falls due.
    EXPECT_DOUBLE_EQ(timerRan, timerSet + 250) << "the wait ends when the timer falls due";
    EXPECT_TRUE(order.empty()) << "a timer alone draws nothing";

    stage->mouseMove(5, 5);
    loop.runFrames(1);
    EXPECT_TRUE(order.empty()) << "pointer motion alone draws nothing";
    stage->addEventListener(platform::NativeKeyboardEvent::KEY_DOWN,
                            NativeEventDispatcher::NativeListener::of([this] { order.push_back("key"); }));
    stage->keyDown(platform::NativeKeyboardEvent::Key{platform::Keyboard::P});
    loop.runFrames(1);
    // A key press runs one step and draws it, and the game clock moves one step to 16 ms.
    EXPECT_EQ(order, (std::vector<std::string>{"key", "drawn step at 16"})) << "heard and drawn in one step";

    order.clear();
    stage->setAtRest(false);
    const double woken = realTime->milliseconds();
    loop.runFrames(61);
    // After waking, the 61 frames run one step each and take exactly 61 steps of real time.
    EXPECT_EQ(order.size(), 61u) << "the steps count from the moment it woke, one a frame";
    EXPECT_DOUBLE_EQ(realTime->milliseconds(), woken + 61 * platform::FrameSteps::STEP_MILLISECONDS);
}

// The steps that the first turn after a rest runs: frames taking `frameMilliseconds` of real time to
// draw, then a rest of `restMilliseconds` that a timer ends, as a game started again from a timer.
int stepsOfTheTurnAfterARest(double frameMilliseconds, double restMilliseconds) {
    testsupport::ManualTime time;
    const auto realTime = std::make_shared<platform::ManualClock>();
    testsupport::ManualRealTime installedRealTime(realTime);
    const auto stage = std::make_shared<HeadlessStage>(platform::DeviceProfile::named("desktop"));
    RunLoop loop(stage, realTime, time.sharedClock());
    int steps = 0;
    stage->addEventListener(Stage::ENTER_FRAME, NativeEventDispatcher::NativeListener::of([&] {
                                ++steps;
                                if (stage->drawsFrame()) realTime->advanceBy(frameMilliseconds);
                            }));
    loop.runFrames(30);
    stage->setAtRest(true);
    platform::setTimeout([&] { stage->setAtRest(false); }, restMilliseconds);
    // At most ten turns are allowed for the timer to end the rest. The check below fails if it did
    // not.
    for (int turn = 0; turn < 10 && stage->atRest(); ++turn) loop.runFrames(1);
    EXPECT_FALSE(stage->atRest()) << "the timer ended the rest";
    // Only the steps of the single turn after the rest are counted.
    steps = 0;
    loop.runFrames(1);
    return steps;
}

// However briefly the loop rested, and however slowly frames came before, the steps count from the
// moment it woke: no burst of steps catches up on the rest.
TEST(RealTimeRunLoopRestTest, TheFirstTurnAfterARestRunsOneStep) {
    const struct {
        const char* name;
        double frameMilliseconds;
        double restMilliseconds;
    } cases[] = {
        {"a rest of three steps after frames drawn at once", 0, 50},
        {"a rest of 150 ms after frames that take 80 ms to draw", 80, 150},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(stepsOfTheTurnAfterARest(each.frameMilliseconds, each.restMilliseconds), 1) << each.name;
    }
}

// Real time in which the player's input happens at its own moments, whatever the loop is doing then.
class PlayerClock : public platform::ManualClock {
public:
    // Inputs are kept by their time, and inputs at the same time run in the order they were added.
    void at(double time, std::function<void()> input) { mInputs.emplace(time, std::move(input)); }

    void waitUntil(double time) override {
        // A wait that reaches past an input first moves the clock to that input's time and runs it
        // there, then goes on. Input thus lands in the middle of a wait, as a player's would.
        while (!mInputs.empty() && mInputs.begin()->first <= time) {
            auto input = mInputs.extract(mInputs.begin());
            ManualClock::waitUntil(input.key());
            input.mapped()();
        }
        ManualClock::waitUntil(time);
    }

private:
    std::multimap<double, std::function<void()>> mInputs;
};

struct KeySteps {
    // -1 marks a key event that never arrived.
    long pressed = -1;
    long released = -1;
};

// The steps of the game on which a key held from 1234.5 ms to 2345.6 ms of real time is pressed and
// let go, frames taking 1/framesPerSecond s of real time to draw.
KeySteps stepsOfAKeyHeld(double framesPerSecond) {
    testsupport::ManualTime time;
    const auto realTime = std::make_shared<PlayerClock>();
    testsupport::ManualRealTime installedRealTime(realTime);
    const auto stage = std::make_shared<HeadlessStage>(platform::DeviceProfile::named("desktop"));
    RunLoop loop(stage, realTime, time.sharedClock());
    const platform::NativeKeyboardEvent::Key up{platform::Keyboard::UP};
    realTime->at(1234.5, [&] { stage->keyDown(up); });
    realTime->at(2345.6, [&] { stage->keyUp(up); });
    KeySteps steps;
    // The step is the game time in steps, rounded to the nearest whole step.
    const auto step = [&] { return std::lround(time.clock().milliseconds() / platform::FrameSteps::STEP_MILLISECONDS); };
    stage->addEventListener(platform::NativeKeyboardEvent::KEY_DOWN,
                            NativeEventDispatcher::NativeListener::of([&] { steps.pressed = step(); }));
    stage->addEventListener(platform::NativeKeyboardEvent::KEY_UP,
                            NativeEventDispatcher::NativeListener::of([&] { steps.released = step(); }));
    stage->addEventListener(Stage::ENTER_FRAME, NativeEventDispatcher::NativeListener::of([&] {
                                // Each drawn frame waits 1000/framesPerSecond ms of real time, and
                                // the key events arrive during those waits.
                                if (stage->drawsFrame()) realTime->waitUntil(realTime->milliseconds() + 1000 / framesPerSecond);
                            }));
    while (realTime->milliseconds() < 3000) loop.runFrames(1);
    return steps;
}

TEST(RealTimeRunLoopInputTest, AKeyActsOnTheSameStepsWhateverTheFrameRate) {
    const KeySteps atSixty = stepsOfAKeyHeld(60);
    // At 60 frames a second, the press at 1234.5 ms lands at 74.07 steps and acts on step 75. The
    // release at 2345.6 ms lands at 140.7 steps and acts on step 141. Slower frame rates must land
    // within one step of these.
    EXPECT_EQ(atSixty.pressed, 75) << "the first step at or after the press";
    EXPECT_EQ(atSixty.released, 141);
    for (const double framesPerSecond : {12.0, 20.0, 30.0}) {
        const KeySteps steps = stepsOfAKeyHeld(framesPerSecond);
        EXPECT_NEAR(steps.pressed, atSixty.pressed, 1) << framesPerSecond << " frames a second";
        EXPECT_NEAR(steps.released, atSixty.released, 1) << framesPerSecond << " frames a second";
    }
}

}  // namespace
