/*
 * Drives the timeout functions, the Timer class and the manual clocks through TimerQueue by hand.
 * Each test installs a testsupport::ManualTime, moves its clock by frames or milliseconds, and
 * calls TimerQueue::runDue to run whatever has fallen due; the callbacks seen here run only inside
 * those calls. getTimer reads the installed clock, so TimerLog stamps each event with the time it
 * fired. One test also installs a ManualRealTime, whose clock moves while the game clock stands
 * still, to show that timers follow real time while the game rests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/Clock.h"
#include "platform/app/ManualClock.h"
#include "platform/app/Timer.h"
#include "platform/app/TimerEvent.h"
#include "platform/app/TimerQueue.h"
#include "platform/util/Error.h"
#include "support/ManualRealTime.h"
#include "support/ManualTime.h"
#include "support/TraceCapture.h"

namespace {

using platform::NativeEvent;
using platform::Timer;
using platform::TimerEvent;
using platform::TimerQueue;

// A frame is 1/60 s. The comparisons use ==, so frames must add up to whole seconds exactly rather
// than as a sum of rounded 16.67 ms steps.
TEST(ManualClockTest, FramesAndMillisecondsAddUpExactly) {
    platform::ManualClock clock;
    clock.advanceFrames(180);
    EXPECT_EQ(clock.milliseconds(), 3000.0) << "180 frames of 1/60 s are exactly 3 s";
    clock.advanceBy(0.5);
    EXPECT_EQ(clock.milliseconds(), 3000.5);
    clock.waitUntil(1000.0);
    EXPECT_EQ(clock.milliseconds(), 3000.5) << "a manual clock never goes back";
    clock.waitUntil(4000.0);
    EXPECT_EQ(clock.milliseconds(), 4000.0) << "waiting moves a manual clock to the time waited for";
}

// The installed clock starts at 0. After 1 frame it reads 16.67 ms, which getTimer truncates to
// 16; after 3 frames it reads exactly 50.
TEST(ManualClockTest, GetTimerCountsWholeMillisecondsOfTheInstalledClock) {
    testsupport::ManualTime time;
    EXPECT_EQ(platform::getTimer(), 0);
    time.clock().advanceFrames(1);
    EXPECT_EQ(platform::getTimer(), 16) << "one frame is 16.67 ms, truncated";
    time.clock().advanceFrames(2);
    EXPECT_EQ(platform::getTimer(), 50);
}

TEST(TimeoutTest, DueCallbacksRunInTimeOrderThenSchedulingOrderAndNeverInsideTheCall) {
    testsupport::ManualTime time;
    std::vector<std::string> ran;
    platform::setTimeout([&] { ran.push_back("b at 5"); }, 5);
    platform::setTimeout([&] { ran.push_back("a at 1"); }, 1);
    platform::setTimeout([&] { ran.push_back("c at 5"); }, 5);
    platform::setTimeout([&] { ran.push_back("zero"); }, 0);
    platform::setTimeout([&] { ran.push_back("late"); }, 20);
    EXPECT_TRUE(ran.empty()) << "a timeout never runs inside setTimeout";

    // The timeouts are due at 5, 1, 5, 0 and 20 ms. After 5 ms the four due ones run: 0, then 1,
    // then the two at 5 in the order they were set. The one at 20 ms stays and becomes the next
    // due time.
    time.clock().advanceBy(5);
    EXPECT_EQ(TimerQueue::runDue(), 4u);
    EXPECT_EQ(ran, (std::vector<std::string>{"zero", "a at 1", "b at 5", "c at 5"}));
    EXPECT_EQ(TimerQueue::nextDueTime(), 20.0);
}

TEST(TimeoutTest, WorkScheduledOrCancelledByACallbackTakesEffectAsExpected) {
    testsupport::ManualTime time;
    std::vector<std::string> ran;
    std::uint32_t victim = 0;
    platform::setTimeout(
        [&] {
            ran.push_back("first");
            platform::clearTimeout(victim);
            platform::setTimeout([&] { ran.push_back("nested"); }, 0);
        },
        1);
    // victim is assigned after the first timeout is scheduled but before either one runs, so the
    // callback already holds the right id when it clears it at 1 ms.
    victim = platform::setTimeout([&] { ran.push_back("cancelled"); }, 1);
    time.clock().advanceBy(1);
    TimerQueue::runDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}))
        << "a timeout cleared by an earlier callback does not run; one set by a callback waits for the next turn";
    // The nested timeout has a delay of 0 and is already due, but it was added during the previous
    // runDue, so only this second call runs it.
    TimerQueue::runDue();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "nested"}));
    // Clearing an id that has already run, and clearing id 0, must neither throw nor fail for the
    // test to pass.
    platform::clearTimeout(victim);
    platform::clearTimeout(0);
}

TEST(TimeoutTest, AnEscapingErrorIsTracedAndTheOtherTimeoutsStillRun) {
    testsupport::ManualTime time;
    testsupport::TraceCapture trace;
    bool after = false;
    platform::setTimeout([] { throw platform::ArgumentError("bad argument"); }, 1);
    platform::setTimeout([] { throw std::runtime_error("plain failure"); }, 1);
    platform::setTimeout([&] { after = true; }, 1);
    time.clock().advanceBy(1);
    // The count still includes the two callbacks that threw. The ArgumentError is traced under its
    // own name, and the std::runtime_error is traced as a plain Error.
    EXPECT_EQ(TimerQueue::runDue(), 3u);
    EXPECT_TRUE(after);
    EXPECT_TRUE(trace.contains("ArgumentError: bad argument"));
    EXPECT_TRUE(trace.contains("Error: plain failure"));
}

// Records every timer event with the clock's time.
struct TimerLog {
    std::vector<std::string> entries;
    platform::NativeEventDispatcher::NativeListener listener = platform::NativeEventDispatcher::NativeListener::of(
        [this](NativeEvent& event) { entries.push_back(event.type() + "@" + std::to_string(platform::getTimer())); });

    void watch(Timer& timer) const {
        timer.addEventListener(TimerEvent::TIMER, listener);
        timer.addEventListener(TimerEvent::TIMER_COMPLETE, listener);
    }
};

// runDue follows every frame, so a timer fires on the first frame at or past its due time and is
// stamped with that frame's truncated milliseconds.
void runFrames(testsupport::ManualTime& time, int frames) {
    for (int i = 0; i < frames; ++i) {
        time.clock().advanceFrames(1);
        TimerQueue::runDue();
    }
}

TEST(TimerTest, TicksRepeatCountTimesOnTheFrameTheyFallDueThenCompletes) {
    testsupport::ManualTime time;
    Timer timer(50, 3);
    TimerLog log;
    log.watch(timer);
    timer.start();
    EXPECT_TRUE(timer.running());
    // The 50, 100 and 150 ms ticks fall exactly on frames 3, 6 and 9. The remaining frames show
    // that nothing fires after the third tick, and TIMER_COMPLETE follows the last TIMER at the
    // same time.
    runFrames(time, 12);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"timer@50", "timer@100", "timer@150", "timerComplete@150"}));
    EXPECT_FALSE(timer.running());
    EXPECT_EQ(timer.currentCount(), 3);
}

TEST(TimerTest, ARepeatingSaveIntervalTicksFirstAtExactlyThreeSeconds) {
    testsupport::ManualTime time;
    Timer timer(3000);
    TimerLog log;
    log.watch(timer);
    timer.start();
    // 179 frames reach 2983.33 ms, just short of the delay. The 180th frame reaches exactly 3000,
    // and 180 more reach 6000.
    runFrames(time, 179);
    EXPECT_TRUE(log.entries.empty()) << "nothing before 3000 ms";
    runFrames(time, 1);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"timer@3000"}));
    runFrames(time, 180);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"timer@3000", "timer@6000"}));
    EXPECT_TRUE(timer.running()) << "repeat count 0 runs until stopped";
}

// A game at rest in a window: its clock stands still while real time goes on, and the run loop wakes
// for each timer as it falls due in real time. Then the game resumes, both clocks moving together.
TEST(TimerTest, ARepeatingTimerKeepsRealTimeWhileTheGameRestsAndAfterItResumes) {
    const testsupport::ManualTime time;
    const testsupport::ManualRealTime realTime;
    Timer timer(3000);
    timer.start();
    const double restEnd = 600000;
    // The loop acts as a run loop at rest: it moves the real clock to each next due time and runs
    // what is due, stopping once the next due time passes 600 s. 600000 / 3000 gives about 200
    // ticks, and the check allows 1 either way.
    for (auto due = TimerQueue::nextDueTime(); due && *due <= restEnd; due = TimerQueue::nextDueTime()) {
        realTime.clock().waitUntil(*due);
        TimerQueue::runDue();
    }
    realTime.clock().waitUntil(restEnd);
    EXPECT_NEAR(timer.currentCount(), 200, 1) << "ticks in 600 s of rest";
    EXPECT_EQ(time.clock().milliseconds(), 0.0);

    const int ticksAtRest = timer.currentCount();
    // 180 frames move both clocks on by 3 s together, and the timer must gain exactly one tick
    // from them.
    for (int step = 0; step < 180; ++step) {
        realTime.clock().advanceFrames(1);
        time.clock().advanceFrames(1);
        TimerQueue::runDue();
    }
    EXPECT_EQ(timer.currentCount() - ticksAtRest, 1) << "ticks in the first 3 s after resuming";
}

TEST(TimerTest, StopKeepsTheCountResetClearsItAndALateTickFiresOnce) {
    testsupport::ManualTime time;
    Timer timer(100);
    TimerLog log;
    log.watch(timer);
    timer.start();
    // Six frames reach 100 ms, which is one tick before stop.
    runFrames(time, 6);
    timer.stop();
    EXPECT_EQ(timer.currentCount(), 1);
    runFrames(time, 30);
    EXPECT_EQ(log.entries.size(), 1u) << "a stopped timer does not tick";
    timer.reset();
    EXPECT_EQ(timer.currentCount(), 0);

    timer.start();
    // This one jump covers ten 100 ms intervals, and all of them are handled by a single runDue
    // call.
    time.clock().advanceBy(1000);
    TimerQueue::runDue();
    EXPECT_EQ(timer.currentCount(), 1) << "a tick that comes late fires once, not once per missed interval";
}

TEST(TimerTest, AListenerErrorIsTracedAndTheTimerStillCompletes) {
    testsupport::ManualTime time;
    testsupport::TraceCapture trace;
    Timer timer(10, 2);
    bool completed = false;
    timer.addEventListener(TimerEvent::TIMER, platform::NativeEventDispatcher::NativeListener::of(
                                                  [] { throw platform::RangeError("tick failed"); }));
    timer.addEventListener(TimerEvent::TIMER_COMPLETE,
                           platform::NativeEventDispatcher::NativeListener::of([&] { completed = true; }));
    timer.start();
    // Three frames reach 50 ms, past both 10 ms ticks whether the second is counted from the start
    // or from the first tick. Both TIMER listeners throw, yet TIMER_COMPLETE still comes.
    runFrames(time, 3);
    EXPECT_TRUE(completed);
    EXPECT_TRUE(trace.contains("RangeError: tick failed"));
}

TEST(TimerTest, ListenersMayStopOrRestartTheTimerFromATick) {
    testsupport::ManualTime time;
    Timer timer(20, 5);
    int ticks = 0;
    timer.addEventListener(TimerEvent::TIMER, platform::NativeEventDispatcher::NativeListener::of([&] {
                               if (++ticks == 2) timer.stop();
                           }));
    timer.start();
    // 20 frames reach 333 ms, far more than the five 20 ms ticks need, so only the stop at the
    // second tick holds the count at 2.
    runFrames(time, 20);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(timer.running());

    // The count is not reset, so after the restart only three more ticks come before the repeat
    // count of 5 is reached.
    timer.start();
    runFrames(time, 20);
    EXPECT_EQ(ticks, 5) << "a restarted timer goes on counting to its repeat count";
}

TEST(TimerTest, ADestroyedTimerNeverTicksAndBadDelaysAreRangeErrors) {
    testsupport::ManualTime time;
    auto timer = std::make_unique<Timer>(10);
    timer->start();
    // Resetting the unique_ptr destroys the running timer before its first 10 ms tick. The frames
    // then pass that time, and the queue must have nothing left due.
    timer.reset();
    runFrames(time, 2);
    EXPECT_FALSE(TimerQueue::nextDueTime().has_value()) << "destroying a running timer cancels its tick";

    // A negative, infinite or NaN delay must be refused by the constructor with a RangeError whose
    // errorID is 2066.
    for (const double delay :
         {-1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(delay);
        try {
            Timer bad(delay);
            ADD_FAILURE() << "a delay out of range is refused";
        } catch (const platform::RangeError& error) {
            EXPECT_EQ(error.errorID(), 2066);
        }
    }
}

}  // namespace
