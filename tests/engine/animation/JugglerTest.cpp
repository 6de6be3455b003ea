/*
 * Tests the juggler: how its list behaves when objects are added, removed or purged during a pass,
 * elapsed time, delayed and repeated calls, pooled objects, tweens and their chaining, and nested
 * jugglers. ListedJuggler exposes the raw list with its empty slots, so the tests can see when a
 * removal only empties a slot and when the list is closed up. Probes record the advance order, and
 * Targets record the property values that tweens write. Several tests rely on pooling, checking
 * that a recycled DelayedCall or Tween comes back as the same object on the next request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "engine/animation/DelayedCall.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/events/Event.h"
#include "platform/util/Error.h"
#include "platform/util/Value.h"

using animationtest::Probe;
using animationtest::Target;
using animationtest::messageOf;
using vovuvuzo::DelayedCall;
using vovuvuzo::Event;
using vovuvuzo::EventListener;
using vovuvuzo::IAnimatable;
using vovuvuzo::Juggler;
using vovuvuzo::Tween;
using Log = std::vector<std::string>;

namespace {

// A juggler whose list, empty slots included, the tests can see.
class ListedJuggler : public Juggler {
public:
    // The list as names: "-" for an empty slot.
    Log slots(const std::vector<std::shared_ptr<Probe>>& probes) const {
        Log names;
        // objects() includes empty slots, which appear as null pointers and so match no probe.
        for (const auto& object : objects()) {
            std::string name = "-";
            for (std::size_t index = 0; index < probes.size(); ++index) {
                // The letter is the probe's position in the vector, so probes[3] shows as "D".
                if (object.get() == probes[index].get()) name = std::string(1, static_cast<char>('A' + index));
            }
            names.push_back(name);
        }
        return names;
    }
    // Counts empty slots too, which is how a test can tell that gaps were closed.
    std::size_t slotCount() const { return objects().size(); }
};

}  // namespace

TEST(Juggler, ListChangesDuringAPassFollowThePassRules) {
    struct PassCase {
        const char* name;
        // Gives one of the probes A, B, C (all in the juggler) an action for the first pass.
        std::function<void(ListedJuggler&, std::vector<std::shared_ptr<Probe>>&)> arrange;
        Log firstPass;
        Log slotsAfterFirst;
        Log secondPass;
        Log slotsAfterSecond;
    };
    // The cases assert the list rules. An object removed before its turn is skipped and its slot
    // is gone by the end of the pass. One removed after its turn leaves "-" until the next pass
    // compacts. An added object waits for the next pass. A purge stops the pass at once.
    const PassCase cases[] = {
        {"removed by an earlier object: not advanced, slot gone at the end of the pass",
         [](ListedJuggler& juggler, auto& probes) { probes[0]->action = [&] { juggler.remove(probes[1].get()); }; },
         {"A", "C"}, {"A", "C"}, {"A", "C"}, {"A", "C"}},
        {"removed by a later object: an empty slot until the next pass",
         [](ListedJuggler& juggler, auto& probes) { probes[2]->action = [&] { juggler.remove(probes[0].get()); }; },
         {"A", "B", "C"}, {"-", "B", "C"}, {"B", "C"}, {"B", "C"}},
        {"removes itself: found at its slot",
         [](ListedJuggler& juggler, auto& probes) { probes[1]->action = [&] { juggler.remove(probes[1].get()); }; },
         {"A", "B", "C"}, {"A", "-", "C"}, {"A", "C"}, {"A", "C"}},
        {"added during the pass: advanced from the next pass on, behind the others",
         [](ListedJuggler& juggler, auto& probes) { probes[0]->action = [&] { juggler.add(probes[3]); }; },
         {"A", "B", "C"}, {"A", "B", "C", "D"}, {"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
        {"added behind a gap: closes up behind the others",
         [](ListedJuggler& juggler, auto& probes) {
             // B is removed before its turn, so the list is compacted during the pass and D lands
             // directly behind C.
             probes[0]->action = [&] {
                 juggler.remove(probes[1].get());
                 juggler.add(probes[3]);
             };
         },
         {"A", "C"}, {"A", "C", "D"}, {"A", "C", "D"}, {"A", "C", "D"}},
        {"purged during the pass: the rest is skipped, advanced slots stay empty until the next pass",
         [](ListedJuggler& juggler, auto& probes) { probes[1]->action = [&] { juggler.purge(); }; },
         {"A", "B"}, {"-", "-"}, {}, {}},
    };
    // Each case starts from a fresh juggler holding A, B and C. D is created but only added by an
    // action.
    for (const PassCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        Log log;
        ListedJuggler juggler;
        std::vector<std::shared_ptr<Probe>> probes;
        for (const char* name : {"A", "B", "C", "D"}) probes.push_back(std::make_shared<Probe>(name, log));
        for (int index = 0; index < 3; ++index) juggler.add(probes[index]);
        entry.arrange(juggler, probes);

        juggler.advanceTime(0.1);
        EXPECT_EQ(log, entry.firstPass);
        EXPECT_EQ(juggler.slots(probes), entry.slotsAfterFirst);
        // Clearing the actions makes the second pass show only how the list settled after the
        // first.
        for (const auto& probe : probes) probe->action = nullptr;
        log.clear();
        juggler.advanceTime(0.1);
        EXPECT_EQ(log, entry.secondPass);
        EXPECT_EQ(juggler.slots(probes), entry.slotsAfterSecond);
    }
}

TEST(Juggler, AddsEachObjectOnceAndCountsElapsedTimeWhenEmpty) {
    Log log;
    Juggler juggler;
    juggler.advanceTime(0.25);
    juggler.advanceTime(0.5);
    // Elapsed time accumulates with an empty list: 0.25 + 0.5 = 0.75, and later 0.75 + 0.25 = 1.0.
    EXPECT_EQ(juggler.elapsedTime(), 0.75);

    const auto probe = std::make_shared<Probe>("A", log);
    juggler.add(probe);
    // The second add of the same object and the add of nullptr are both ignored, so the probe logs
    // once per pass.
    juggler.add(probe);
    juggler.add(nullptr);
    juggler.advanceTime(0.25);
    EXPECT_EQ(log, Log{"A"});
    EXPECT_EQ(juggler.elapsedTime(), 1.0);
    EXPECT_TRUE(juggler.contains(probe.get()));
    EXPECT_FALSE(juggler.contains(nullptr));
}

TEST(Juggler, RemoveFromJugglerEventTakesADispatcherOut) {
    Log log;
    Juggler juggler;
    const auto probe = std::make_shared<Probe>("A", log);
    juggler.add(probe);
    // The juggler listens on each added dispatcher for this event and removes it when the event is
    // raised.
    probe->dispatchEventWith(Event::REMOVE_FROM_JUGGLER);
    EXPECT_FALSE(juggler.contains(probe.get()));

    juggler.add(probe);
    juggler.remove(probe.get());
    EXPECT_FALSE(probe->hasEventListener(Event::REMOVE_FROM_JUGGLER)) << "remove stops listening";
}

TEST(Juggler, DelayedCallsFireAfterTheirDelayWithTheirArguments) {
    Juggler juggler;
    std::vector<int> received;
    juggler.delayCall([&](const platform::Value& value) { received.push_back(value.toInt()); }, 0.0, 1);
    juggler.delayCall([&](const platform::Value& value) { received.push_back(value.toInt()); }, -5.0, 2);
    juggler.delayCall([&](const platform::Value& value) { received.push_back(value.toInt()); }, 0.5, 3);
    // 0.00005 s is less than the 0.0001 s minimum, so nothing fires yet.
    juggler.advanceTime(0.00005);
    EXPECT_TRUE(received.empty()) << "the shortest delay is 0.0001 s";
    // The total is now 0.00015 s, which passes the minimum. The delays 0 and -5 both count as
    // 0.0001 s and fire in the order they were scheduled.
    juggler.advanceTime(0.0001);
    EXPECT_EQ(received, (std::vector<int>{1, 2})) << "delays of 0 and below fire on the first 0.0001 s";
    // The total is 0.50015 s, past the third call's 0.5 s.
    juggler.advanceTime(0.5);
    EXPECT_EQ(received, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(juggler.delayCall(nullptr, 1.0), nullptr) << "no call, no delayed call";
}

TEST(Juggler, RepeatCallCountsCallsWithinOneAdvance) {
    struct RepeatCase {
        std::int32_t count;
        double advance;
        int calls;
        bool stillContained;
        double currentTime;
    };
    // All three cases use a 0.1 s interval. Three repeats in 0.35 s finish the call, leaving its
    // time at the full interval. A count of 0 keeps the call after two repeats, with 0.25 - 0.2 =
    // 0.05 s into the next. Two repeats in exactly 0.1 s make one call and reset the time to 0.
    const RepeatCase cases[] = {
        {3, 0.35, 3, false, 0.1},
        {0, 0.25, 2, true, 0.05},
        {2, 0.1, 1, true, 0.0},
    };
    for (const RepeatCase& entry : cases) {
        SCOPED_TRACE("count " + std::to_string(entry.count) + ", advance " + std::to_string(entry.advance));
        Juggler juggler;
        Log log;
        const auto call = juggler.repeatCall([&] { log.push_back("call"); }, 0.1, entry.count);
        // Records the moment of removal among the calls, to check the order on the last
        // repetition.
        call->addEventListener(Event::REMOVE_FROM_JUGGLER, EventListener::of([&] { log.push_back("removed"); }));
        juggler.advanceTime(entry.advance);
        EXPECT_EQ(std::count(log.begin(), log.end(), "call"), entry.calls);
        EXPECT_EQ(juggler.contains(call.get()), entry.stillContained);
        // Uses a tolerance because the time is built from sums of floating-point intervals.
        EXPECT_NEAR(call->currentTime(), entry.currentTime, 1e-12);
        if (!entry.stillContained) {
            // Only the first case finishes its repeats. There the removal event comes before the
            // third and last call.
            EXPECT_EQ(log, (Log{"call", "call", "removed", "call"})) << "the event precedes the last call";
        }
    }
}

TEST(Juggler, CompletingADelayedCallMakesThePendingCallNow) {
    int calls = 0;
    DelayedCall call([&] { ++calls; }, 2.0);
    // Runs the callback at once, even though none of the 2 s delay has passed.
    call.complete();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(call.isComplete());
    call.complete();
    call.advanceTime(5.0);
    EXPECT_EQ(calls, 1) << "a finished call stays finished";
}

// The juggler's delayCall draws from a pool. When the call fires, it is taken out of the list and
// returned to the pool before its callback runs, so a delayCall made inside the callback gets the
// same object back.
TEST(Juggler, PooledDelayedCallIsRecycledBeforeItsCallback) {
    Juggler juggler;
    std::shared_ptr<DelayedCall> first;
    std::shared_ptr<DelayedCall> rescheduled;
    int laterCalls = 0;
    first = juggler.delayCall(
        [&] {
            EXPECT_FALSE(juggler.contains(first.get())) << "out of the list before the callback";
            rescheduled = juggler.delayCall([&] { ++laterCalls; }, 1.0);
        },
        1.0);
    juggler.advanceTime(1.0);
    EXPECT_EQ(rescheduled, first) << "the callback's new call reuses the recycled object";
    EXPECT_TRUE(juggler.contains(rescheduled.get()));
    // The rescheduled call fires once after its own full second.
    juggler.advanceTime(1.0);
    EXPECT_EQ(laterCalls, 1);
}

TEST(Juggler, RemoveTweensTakesOnlyTheTargetsTweens) {
    Juggler juggler;
    const auto first = animationtest::makeTarget();
    const auto second = animationtest::makeTarget();
    const auto tweenA = std::make_shared<Tween>(first, 1.0);
    const auto tweenB = std::make_shared<Tween>(first, 1.0);
    const auto tweenC = std::make_shared<Tween>(second, 1.0);
    juggler.add(tweenA);
    juggler.add(tweenB);
    juggler.add(tweenC);
    // A non-tween object in the same list, which removeTweens must leave in place.
    const auto call = juggler.delayCall([] {}, 1.0);

    EXPECT_TRUE(juggler.containsTweens(first.get()));
    // A null target has no tweens, and the query must not fail on it.
    EXPECT_FALSE(juggler.containsTweens(nullptr));
    juggler.removeTweens(first.get());
    EXPECT_FALSE(juggler.containsTweens(first.get()));
    EXPECT_FALSE(juggler.contains(tweenA.get()));
    // Removal by target also drops the juggler's listener, as remove does.
    EXPECT_FALSE(tweenB->hasEventListener(Event::REMOVE_FROM_JUGGLER)) << "the juggler stops listening";
    EXPECT_TRUE(juggler.containsTweens(second.get()));
    EXPECT_TRUE(juggler.contains(call.get()));
}

TEST(Juggler, CompletedTweenHandsOverToItsNextTween) {
    Juggler juggler;
    const auto target = animationtest::makeTarget();
    auto first = std::make_shared<Tween>(target, 1.0);
    first->animate("x", 10.0);
    const auto next = std::make_shared<Tween>(target, 1.0);
    next->animate("y", 10.0);
    first->setNextTween(next);
    juggler.add(first);
    first.reset();  // the juggler is the first tween's only owner now

    juggler.advanceTime(1.25);  // the carried time runs on in the completed tween
    EXPECT_EQ(target->get("x"), 10.0);
    EXPECT_TRUE(juggler.contains(next.get()));
    // The next tween is added during the pass, so it waits for the next pass. The 0.25 s beyond
    // the first tween's end does not reach it either: after 0.5 s more, y is 5, half of 10.
    EXPECT_EQ(target->get("y"), 0.0) << "the next tween starts in the next pass";
    juggler.advanceTime(0.5);
    EXPECT_EQ(target->get("y"), 5.0);
}

TEST(Juggler, TweenRecordSetsUpAndAddsAPooledTween) {
    Juggler juggler;
    const auto target = animationtest::makeTarget();
    int completions = 0;
    // The record sets up a pooled tween: a 0.5 s delay, easeIn, a property with a suffix, a value
    // that is not a number and an onComplete callback, then adds it to the juggler.
    const auto tween = juggler.tween(target, 1.0,
                                     {{"x", 100.0},
                                      {"delay", 0.5},
                                      {"transition", "easeIn"},
                                      {"rotation#deg", 90},
                                      {"scaleX", "not a number"},
                                      {"onComplete", [&] { ++completions; }}});
    EXPECT_TRUE(juggler.contains(tween.get()));
    EXPECT_EQ(tween->transition(), "easeIn");
    juggler.advanceTime(0.5);
    EXPECT_EQ(target->get("x"), 0.0) << "still in the delay";
    juggler.advanceTime(0.5);
    // After the delay, 0.5 s of the 1 s tween has run. easeIn gives 0.5^3 = 0.125, so x = 100 *
    // 0.125 = 12.5.
    EXPECT_EQ(target->get("x"), 12.5);
    // scaleX goes from 1 toward 0: 1 + (0 - 1) * 0.125 = 0.875.
    EXPECT_EQ(target->get("scaleX"), 1.0 - 0.125) << "a value that is not a number animates to 0";
    juggler.advanceTime(0.5);
    EXPECT_EQ(target->get("x"), 100.0);
    EXPECT_EQ(target->get("rotation"), 90.0);
    EXPECT_EQ(completions, 1);
    // Once completed, the pooled tween leaves the list.
    EXPECT_FALSE(juggler.contains(tween.get()));
}

TEST(Juggler, TweenRecordRejectsWhatItCannotSet) {
    Juggler juggler;
    const auto target = animationtest::makeTarget();
    EXPECT_EQ(messageOf<platform::ArgumentError>([&] { juggler.tween(nullptr, 1.0, {{"x", 1.0}}); }),
              "target must not be null");
    EXPECT_EQ(messageOf<platform::ArgumentError>([&] { juggler.tween(target, 1.0, {{"x", 1.0}, {"bogus", 1.0}}); }),
              "Invalid property: bogus");
    // Puts a known object into the pool so the next test line can show that the record takes it
    // and gives it back when it fails.
    const auto pooled = Tween::fromPool(target, 1.0);
    Tween::toPool(*pooled);
    EXPECT_THROW(juggler.tween(target, 1.0, {{"bogus", 1.0}}), platform::ArgumentError);
    EXPECT_EQ(Tween::fromPool(target, 1.0), pooled) << "the rejected tween went back to the pool";
    EXPECT_EQ(messageOf<platform::ArgumentError>([&] { juggler.tween(target, 1.0, {{"transition", "nope"}}); }),
              "Invalid transiton: nope");
    // Each of these fails with its own error type: a property that may not be set through a
    // record, and a function given where a number is needed.
    EXPECT_THROW(juggler.tween(target, 1.0, {{"progress", 0.5}}), platform::IllegalOperationError);
    EXPECT_THROW(juggler.tween(target, 1.0, {{"delay", [] {}}}), platform::TypeError);
    // None of the rejected records wrote a property, and the next advance shows that none was left
    // running.
    EXPECT_EQ(target->writes, 0);
    juggler.advanceTime(1.0);
    EXPECT_EQ(target->writes, 0) << "no rejected tween was added";
}

TEST(Juggler, PooledTweenCompletesInTheDocumentedOrderAndCanBeReused) {
    Juggler juggler;
    Log log;
    const auto target = animationtest::makeTarget();
    const auto next = std::make_shared<Tween>(target, 1.0);
    std::shared_ptr<Tween> reused;
    std::shared_ptr<Tween> tween;
    // The order on completion is: the removal event is dispatched, the tween is recycled, the next
    // tween is added, and then onComplete runs with the onCompleteArgs values.
    tween = juggler.tween(target, 1.0,
                          {{"x", 10.0},
                           {"nextTween", next},
                           {"onCompleteArgs", platform::Value::array({platform::Value("done")})},
                           {"onComplete", [&](const platform::Value& word) {
                                log.push_back(word.toString());
                                EXPECT_FALSE(tween->target()) << "recycled before onComplete";
                                EXPECT_FALSE(juggler.contains(tween.get()));
                                EXPECT_TRUE(juggler.contains(next.get())) << "next tween added before onComplete";
                                // Asks the pool for a tween while the completed one sits there, to
                                // show that it is handed out again at once.
                                reused = juggler.tween(target, 1.0, {{"y", 4.0}});
                            }}});
    tween->addEventListener(Event::REMOVE_FROM_JUGGLER, EventListener::of([&] { log.push_back("listener"); }));
    juggler.advanceTime(1.5);
    EXPECT_EQ(log, (Log{"listener", "done"})) << "a listener added later still runs in that dispatch";
    EXPECT_EQ(reused, tween) << "onComplete got the recycled tween back from the pool";
    // The reused tween ran 0.5 s of its 1 s in the same advance: 4 * 0.5 = 2.
    EXPECT_EQ(target->get("y"), 2.0) << "the reused tween received the carried 0.5 s";
    EXPECT_TRUE(juggler.contains(reused.get()));
}

TEST(Juggler, TweenedTargetStaysAliveWhileTweened) {
    Juggler juggler;
    auto target = animationtest::makeTarget();
    const std::weak_ptr<Target> watched = target;
    juggler.tween(target, 1.0, {{"x", 1.0}});
    // Only the tween holds the target now, so its lifetime shows whether the tween holds the
    // target strongly.
    target.reset();
    juggler.advanceTime(0.5);
    EXPECT_FALSE(watched.expired()) << "the tween holds its target";
    juggler.advanceTime(0.5);
    EXPECT_TRUE(watched.expired()) << "the recycled tween lets its target go";
}

TEST(Juggler, FailingTweenLeavesTheListConsistent) {
    ListedJuggler juggler;
    const auto target = animationtest::makeTarget();
    const auto good = std::make_shared<Tween>(target, 2.0);
    good->animate("x", 10.0);
    const auto broken = std::make_shared<Tween>(target, 2.0);
    // "z" is not a Target property, so this tween throws on its first advance.
    broken->animate("z", 10.0);
    const auto later = std::make_shared<Tween>(target, 2.0);
    later->animate("y", 10.0);
    const auto removedFirst = std::make_shared<Tween>(target, 2.0);
    for (const auto& tween : {removedFirst, good, broken, later}) juggler.add(tween);
    // Removing during no pass leaves an empty slot at the front, which the next pass must close
    // even though that pass ends with an exception.
    juggler.remove(removedFirst.get());  // leaves a gap for the pass to close

    EXPECT_EQ(messageOf<platform::ArgumentError>([&] { juggler.advanceTime(0.5); }), "Invalid property: z");
    // good runs before broken: 0.5 s of a linear 2 s tween gives x = 10 * 0.25 = 2.5.
    EXPECT_EQ(target->get("x"), 2.5);
    EXPECT_EQ(target->get("y"), 0.0) << "the pass ends at the failing tween";
    EXPECT_TRUE(juggler.contains(good.get()) && juggler.contains(broken.get()) && juggler.contains(later.get()))
        << "no object is lost";

    juggler.remove(broken.get());
    juggler.advanceTime(0.5);
    EXPECT_EQ(target->get("x"), 5.0);
    EXPECT_EQ(target->get("y"), 2.5);
    // Both gaps are gone, the one left by removedFirst and the one left by broken, leaving good
    // and later.
    EXPECT_EQ(juggler.slotCount(), 2u) << "the gaps are closed";
}

TEST(Juggler, NestedJugglerAdvancesItsObjects) {
    Juggler outer;
    const auto inner = std::make_shared<Juggler>();
    const auto target = animationtest::makeTarget();
    // The inner juggler makes and holds the tween. The outer one only sees the inner juggler as
    // one object.
    inner->tween(target, 1.0, {{"x", 4.0}});
    outer.add(inner);
    outer.advanceTime(0.5);
    // The outer advance of 0.5 s passes through to the inner tween: 4 * 0.5 = 2.
    EXPECT_EQ(target->get("x"), 2.0);
    EXPECT_EQ(inner->elapsedTime(), 0.5);
}

TEST(Juggler, ObjectsOutlivingTheirJugglerRaiseTheirEventSafely) {
    const auto tween = std::make_shared<Tween>(animationtest::makeTarget(), 1.0);
    {
        Juggler juggler;
        // The tween is added, so the juggler is listening on it when the juggler is destroyed at
        // the end of this block.
        juggler.add(tween);
    }
    tween->advanceTime(1.0);  // reaches the listener of the juggler that is gone
    EXPECT_TRUE(tween->isComplete());
}
