/*
 * Drives Tween with advanceTime and checks what it writes to its target, which callbacks fire and
 * in what order, and what its accessors report. LoggedTarget and LoggedTween put every property
 * write, every callback and the removal event into one shared log. A single vector comparison then
 * fixes the order within an update: start, then property writes, then update, then repeat, or the
 * removal event followed by complete. The other cases use plain targets from animationtest and
 * check values after fixed advances. They cover hints, rounding, transitions, callback arguments
 * and the static tween pool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/events/Event.h"
#include "platform/util/Error.h"
#include "platform/util/Value.h"
#include "support/TraceCapture.h"

using animationtest::Target;
using animationtest::messageOf;
using vovuvuzo::Event;
using vovuvuzo::EventListener;
using vovuvuzo::Tween;
using Log = std::vector<std::string>;

namespace {

// A target that logs every write as "name=value".
class LoggedTarget : public Target {
public:
    // Starts with x at 0, so every LoggedTween animates x from 0 toward 100.
    explicit LoggedTarget(Log& log) : Target({{"x", 0.0}}), mLog(log) {}
    bool setNumber(std::string_view name, double value) override {
        // Values are logged rounded to the nearest integer, so 49.999 logs as x=50 and fractional
        // steps do not show in the log; the write is then passed on so the target still stores it.
        mLog.push_back(std::string(name) + "=" + std::to_string(static_cast<int>(std::lround(value))));
        return Target::setNumber(name, value);
    }

private:
    Log& mLog;
};

// A tween of x from 0 to 100 that logs its callbacks and its "removeFromJuggler" event.
struct LoggedTween {
    Log log;
    // log is declared above target, so it is built first; target keeps a reference to it.
    std::shared_ptr<LoggedTarget> target = std::make_shared<LoggedTarget>(log);
    std::shared_ptr<Tween> tween;

    // The callbacks capture this, so a LoggedTween must stay where it was built; a copy or move
    // would leave the lambdas writing into the original object's log.
    explicit LoggedTween(double time) : tween(std::make_shared<Tween>(target, time)) {
        tween->animate("x", 100.0);
        tween->setOnStart([this] { log.push_back("start"); });
        tween->setOnUpdate([this] { log.push_back("update"); });
        tween->setOnRepeat([this] { log.push_back("repeat"); });
        tween->setOnComplete([this] { log.push_back("complete"); });
        tween->addEventListener(Event::REMOVE_FROM_JUGGLER, EventListener::of([this] { log.push_back("removed"); }));
    }
};

}  // namespace

// Delay 0.5 puts the current time at -0.5. Two advances of 0.25 only bring it to exactly 0, which
// still logs nothing. The third advance moves 0.1 into a 1 s tween, so x = 0 + 100 * 0.1 = 10.
TEST(Tween, StartDelayHoldsEverythingBackThenStartsUpdatesAndReports) {
    LoggedTween logged(1.0);
    logged.tween->setDelay(0.5);
    logged.tween->advanceTime(0.25);
    logged.tween->advanceTime(0.25);
    EXPECT_TRUE(logged.log.empty()) << "nothing happens inside the start delay";
    logged.tween->advanceTime(0.1);
    EXPECT_EQ(logged.log, (Log{"start", "x=10", "update"}));
}

// A repeat count of 3 means three cycles in all, not three extra ones. Six advances of 0.5 s cover
// three 1 s cycles, reverse flips the direction each cycle, and no repeat callback follows the
// last cycle.
TEST(Tween, RepeatingReversingTweenRunsItsCyclesAndCallbacksInOrder) {
    LoggedTween logged(1.0);
    logged.tween->setRepeatCount(3);
    logged.tween->setReverse(true);
    for (int step = 0; step < 7; ++step) logged.tween->advanceTime(0.5);
    EXPECT_EQ(logged.log, (Log{"start", "x=50", "update", "x=100", "update", "repeat",     //
                               "x=50", "update", "x=0", "update", "repeat",                //
                               "x=50", "update", "x=100", "update", "removed", "complete"}))
        << "cycle 0 runs forwards, cycle 1 backwards, cycle 2 forwards; the event precedes onComplete, "
           "and the finished tween ignores the seventh advance";
    EXPECT_TRUE(logged.tween->isComplete());
}

// A 2.5 s advance over two 1 s cycles jumps each cycle straight to its end value, so no
// intermediate x is written, and the half second left after the last cycle is dropped.
TEST(Tween, OneLongAdvanceRunsEveryCycleItSpans) {
    LoggedTween logged(1.0);
    logged.tween->setRepeatCount(2);
    logged.tween->advanceTime(2.5);
    EXPECT_EQ(logged.log, (Log{"start", "x=100", "update", "repeat", "x=100", "update", "removed", "complete"}));
}

// A zero duration is stored as 0.0001, so an advance of exactly 0.0001 finishes the tween in one
// step.
TEST(Tween, ZeroTimesBehaveAsTheShortestTween) {
    LoggedTween logged(0.0);
    EXPECT_EQ(logged.tween->totalTime(), 0.0001);
    logged.tween->advanceTime(0.0);
    EXPECT_TRUE(logged.log.empty()) << "an advance of 0 s does nothing, not even onStart";
    logged.tween->advanceTime(0.0001);
    EXPECT_EQ(logged.log, (Log{"start", "x=100", "update", "removed", "complete"}));
}

// A negative count ends after one cycle: 1.5 s leaves 0.5 s over, which must not start a second
// run, and neither may the later 1.0 s advance.
TEST(Tween, NegativeRepeatCountEndsLikeTheLastCycle) {
    LoggedTween logged(1.0);
    logged.tween->setRepeatCount(-1);
    logged.tween->advanceTime(1.5);
    logged.tween->advanceTime(1.0);
    EXPECT_EQ(logged.log, (Log{"start", "x=100", "update", "removed", "complete"}))
        << "the carried time and later advances must not run the finished tween again";
}

// With repeat delay -1 the next cycle begins at time 1.0, already at its end, so the 0.5 s carried
// from the first cycle writes x=100 once and is not passed on again. With repeat count 0 the log
// shows a repeat and no completion.
TEST(Tween, NegativeRepeatDelayDoesNotCarryTimeForever) {
    LoggedTween logged(1.0);
    logged.tween->setRepeatCount(0);
    logged.tween->setRepeatDelay(-1.0);
    logged.tween->advanceTime(1.5);
    EXPECT_EQ(logged.log, (Log{"start", "x=100", "update", "repeat", "x=100", "update"}))
        << "a repeat that starts at the cycle's end takes the carried time without carrying it again";
}

// The start value is taken at the first update, not at animate. x was set to 50 afterwards, so
// half way gives 50 + (100 - 50) * 0.5 = 75. After the later write of -1000, three quarters of the
// way still uses 50 and gives 87.5.
TEST(Tween, StartValuesAreReadAtTheFirstUpdate) {
    const auto target = animationtest::makeTarget();
    Tween tween(target, 1.0);
    tween.animate("x", 100.0);
    target->set("x", 50.0);
    tween.advanceTime(0.5);
    EXPECT_EQ(target->get("x"), 75.0) << "the value set after animate is the start";
    target->set("x", -1000.0);
    tween.advanceTime(0.25);
    EXPECT_EQ(target->get("x"), 87.5) << "the start is read once";
}

// setDelay moves the current time by the change in delay. After 0.25 s of a 0.5 s delay the time
// is -0.25, and lowering the delay by 0.3 to 0.2 yields 0.05.
TEST(Tween, ChangingTheDelayShiftsTheCurrentTime) {
    Tween tween(animationtest::makeTarget(), 1.0);
    tween.setDelay(0.5);
    EXPECT_EQ(tween.currentTime(), -0.5);
    tween.advanceTime(0.25);
    tween.setDelay(0.2);
    EXPECT_DOUBLE_EQ(tween.currentTime(), 0.05);
    EXPECT_EQ(tween.delay(), 0.2);
}

TEST(Tween, HintsChooseHowAPropertyIsInterpolated) {
    // progress replaces the transition's result, so each case tests interpolation alone at a
    // chosen ratio, including values outside 0..1.
    struct HintCase {
        const char* property;
        double start;
        double end;
        double progress;  // the easing result used for the update
        double expected;
        const char* why;
    };
    const double pi = std::numbers::pi;
    // Color channels are blended one by one: 0xFF at 0.5 gives 127.5, truncated to 0x7F. For 170
    // to -170 degrees the short path is +20 through 180, so half way is 180 and a quarter of the
    // way is 175.
    const HintCase cases[] = {
        {"color", 0xFF0000, 0x0000FF, 0.5, 0x7F007F, "each channel separately, truncated"},
        {"color", 0x000000, 0x0000FF, 1.5, 0x0000FF, "an overshoot stays within the blue channel"},
        {"color", 0x000000, 0x0000FF, -0.5, 0x000000, "a negative channel is clamped, not spread"},
        {"color", 0x80FF0000, 0x00000000, 0.5, 0x407F0000, "alpha is a channel too"},
        {"rotation#deg", 170, -170, 0.5, 180, "degrees the short way through 180"},
        {"rotation#deg", 170, -170, 0.25, 175, "degrees the short way"},
        {"rotation#rad", pi * 17 / 18, -pi * 17 / 18, 0.5, pi, "radians the short way through pi"},
        {"alpha", 0, 1, 0.25, 0.25, "no hint: a plain number"},
    };
    for (const HintCase& entry : cases) {
        SCOPED_TRACE(std::string(entry.property) + ": " + entry.why);
        const auto target = animationtest::makeTarget();
        // The target stores the bare name, so the text from '#' on is stripped before the start
        // value is set.
        const std::string name(Tween::getPropertyName(entry.property));
        target->set(name, entry.start);
        // The easing ignores its input and returns the case's progress, so the single 0.5 s
        // advance applies exactly that ratio.
        Tween tween(target, 1.0, [progress = entry.progress](double) { return progress; });
        tween.animate(entry.property, entry.end);
        tween.advanceTime(0.5);
        EXPECT_NEAR(target->get(name), entry.expected, 1e-9);
    }
}

// However far off the end angle in radians is, the finished tween leaves rotation within pi of
// zero; an infinite end in degrees is written through unchanged.
TEST(Tween, AngleFarFromTheStartEndsWithinHalfATurn) {
    for (const double end : {1e300, -1e17, 12345.678}) {
        const auto target = animationtest::makeTarget();
        Tween tween(target, 1.0);
        tween.animate("rotation#rad", end);
        tween.advanceTime(1.0);
        EXPECT_LE(std::abs(target->get("rotation")), std::numbers::pi) << "turning to " << end;
    }
    const auto target = animationtest::makeTarget();
    Tween tween(target, 1.0);
    tween.animate("rotation#deg", INFINITY);
    tween.advanceTime(0.5);
    EXPECT_EQ(target->get("rotation"), INFINITY) << "an infinite end is not turned at all";
}

// The unknown hint is traced as soon as animate runs, before any update. The property then moves
// as a plain number: half of 0 to 1 is 0.5.
TEST(Tween, UnknownHintIsTracedAndAnimatedPlainly) {
    testsupport::TraceCapture trace;
    const auto target = animationtest::makeTarget();
    target->set("alpha", 0.0);
    Tween tween(target, 1.0);
    tween.animate("alpha#foo", 1.0);
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"[Vovuvuzo] Ignoring unknown property hint: foo"}));
    tween.advanceTime(0.5);
    EXPECT_EQ(target->get("alpha"), 0.5);
}

// The hint is everything after the first '#': empty for a trailing '#' and absent without one. A
// name ending in color or Color reports rgb, even over an explicit deg hint.
TEST(Tween, PropertyHintAndNameAreReadFromTheText) {
    struct NameCase {
        const char* property;
        std::optional<std::string_view> hint;
        std::string_view name;
    };
    const NameCase cases[] = {
        {"x", std::nullopt, "x"},
        {"rotation#deg", "deg", "rotation"},
        {"color", "rgb", "color"},
        {"fontColor#deg", "rgb", "fontColor"},
        {"alpha#", "", "alpha"},
        {"a#b#c", "b#c", "a"},
    };
    for (const NameCase& entry : cases) {
        SCOPED_TRACE(entry.property);
        EXPECT_EQ(Tween::getPropertyHint(entry.property), entry.hint);
        EXPECT_EQ(Tween::getPropertyName(entry.property), entry.name);
    }
}

// Halves round toward positive infinity: half of 5 is 2.5 and becomes 3, half of -5 is -2.5 and
// becomes -2.
TEST(Tween, RoundToIntRoundsHalvesUp) {
    for (const double end : {5.0, -5.0}) {
        const auto target = animationtest::makeTarget();
        Tween tween(target, 1.0);
        tween.setRoundToInt(true);
        tween.animate("x", end);
        tween.advanceTime(0.5);
        EXPECT_EQ(target->get("x"), end > 0 ? 3.0 : -2.0) << "half of " << end;
    }
}

// scaleTo sets both scale axes. getEndValue matches the exact text given to animate, so asking
// with a hint for a property animated plainly throws ArgumentError.
TEST(Tween, ShorthandsAnimateTheirPropertiesAndReportEndValues) {
    const auto target = animationtest::makeTarget();
    Tween tween(target, 1.0);
    tween.moveTo(10.0, 20.0);
    tween.scaleTo(2.0);
    tween.fadeTo(0.0);
    tween.rotateTo(1.5);
    tween.advanceTime(1.0);
    EXPECT_EQ(target->get("x"), 10.0);
    EXPECT_EQ(target->get("y"), 20.0);
    EXPECT_EQ(target->get("scaleX"), 2.0);
    EXPECT_EQ(target->get("scaleY"), 2.0);
    EXPECT_EQ(target->get("alpha"), 0.0);
    EXPECT_EQ(tween.getEndValue("rotation"), 1.5);
    EXPECT_EQ(messageOf<platform::ArgumentError>([&] { tween.getEndValue("rotation#rad"); }),
              "The property 'rotation#rad' is not animated");
}

// Both entries stay in the tween and are applied in order, so the later write decides the target,
// while getEndValue returns the first matching entry.
TEST(Tween, AnimatingTheSamePropertyTwiceLetsTheLaterEntryWin) {
    const auto target = animationtest::makeTarget();
    Tween tween(target, 1.0);
    tween.animate("x", 10.0);
    tween.animate("x", 20.0);
    tween.advanceTime(1.0);
    EXPECT_EQ(target->get("x"), 20.0);
    EXPECT_EQ(tween.getEndValue("x"), 10.0) << "the end value of the first entry";
}

// The name is stored before it is checked, so after a rejected setTransition the tween still
// reports the bad name; a function set directly reports custom.
TEST(Tween, TransitionsAreCheckedByNameAndByFunction) {
    const auto target = animationtest::makeTarget();
    EXPECT_EQ(messageOf<platform::ArgumentError>([&] { Tween(target, 1.0, "wobbly"); }), "Invalid transiton: wobbly");
    EXPECT_EQ(messageOf<platform::ArgumentError>([&] { Tween(target, 1.0, vovuvuzo::TransitionFunction()); }),
              "Transition must be either a string or a function");

    Tween tween(target, 1.0, vovuvuzo::Transitions::EASE_IN);
    EXPECT_EQ(tween.transition(), "easeIn");
    EXPECT_THROW(tween.setTransition("nope"), platform::ArgumentError);
    EXPECT_EQ(tween.transition(), "nope") << "the bad name is kept";
    tween.setTransitionFunc([](double ratio) { return ratio; });
    EXPECT_EQ(tween.transition(), "custom");

    // The registry is global, so halfway stays registered for every later test in the process. Its
    // easing always returns 0.5, so 0.1 s in gives 0 + (8 - 0) * 0.5 = 4.
    vovuvuzo::Transitions::registerTransition("halfway", [](double) { return 0.5; });
    tween.setTransition("halfway");
    tween.animate("x", 8.0);
    tween.advanceTime(0.1);
    EXPECT_EQ(target->get("x"), 4.0) << "a registered name is usable at once";
}

// animate accepts a name the target lacks; the ArgumentError surfaces only when the first update
// reads the start value.
TEST(Tween, MissingTargetPropertyFailsAtTheFirstUpdate) {
    const auto target = animationtest::makeTarget();
    Tween tween(target, 1.0);
    tween.animate("z", 1.0);
    EXPECT_EQ(messageOf<platform::ArgumentError>([&] { tween.advanceTime(0.5); }), "Invalid property: z");
}

// The callback takes three parameters but only two arguments are set; the two are passed in order
// and the third gets undefined.
TEST(Tween, CallbacksReceiveTheElementsOfTheirArguments) {
    Tween tween(animationtest::makeTarget(), 1.0);
    std::vector<platform::Value> received;
    tween.setOnComplete([&](platform::Value first, const platform::Value& second, platform::Value third) {
        received = {first, second, third};
    });
    tween.setOnCompleteArgs({platform::Value(7), platform::Value("seven")});
    tween.advanceTime(1.0);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].toInt(), 7);
    EXPECT_EQ(received[1].toString(), "seven");
    EXPECT_TRUE(received[2].isUndefined()) << "a parameter without an argument receives undefined";
}

// toPool strips the target, callbacks and listeners. The pool holds its own reference, so after
// the test's pointers are reset the same objects return from fromPool, last pooled first, with the
// new time, transition and target.
TEST(Tween, PoolHandsOutTheLastPooledTweenClearedAndReset) {
    auto first = Tween::fromPool(animationtest::makeTarget(), 1.0);
    auto second = Tween::fromPool(animationtest::makeTarget(), 1.0);
    first->setOnComplete([] {});
    first->addEventListener(Event::REMOVE_FROM_JUGGLER, EventListener::of([] {}));
    Tween::toPool(*first);
    Tween::toPool(*second);
    EXPECT_FALSE(first->target()) << "toPool drops the target";
    EXPECT_FALSE(first->onComplete());
    EXPECT_FALSE(first->hasEventListener(Event::REMOVE_FROM_JUGGLER));

    const Tween* const firstAddress = first.get();
    const Tween* const secondAddress = second.get();
    first.reset();
    second.reset();
    const auto target = animationtest::makeTarget();
    EXPECT_EQ(Tween::fromPool(target, 2.0).get(), secondAddress) << "last in, first out";
    const auto reused = Tween::fromPool(target, 3.0, vovuvuzo::Transitions::EASE_OUT);
    EXPECT_EQ(reused.get(), firstAddress) << "the pool kept the tween alive";
    EXPECT_EQ(reused->totalTime(), 3.0);
    EXPECT_EQ(reused->transition(), "easeOut");
    EXPECT_EQ(reused->target(), target);
}
