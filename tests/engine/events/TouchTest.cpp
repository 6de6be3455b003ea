/*
 * Tests Touch on its own and TouchEvent built from hand-made touches, with no processor involved.
 * makeTouch sets the phase and target directly, which fixes each touch's bubble chain at that
 * moment, and Tree gives a small hierarchy with a shared ancestor so that chains overlap. The
 * tests check local position conversion, how bubble chains are built and kept, cloning,
 * TouchEvent's object queries, its timestamp and null checks, and dispatching one event along
 * several chains.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/Sprite.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "platform/geom/Point.h"
#include "platform/util/Error.h"
#include "support/DisplayTestSupport.h"

using displaytest::Log;
using displaytest::leaf;
using displaytest::nameOf;
using displaytest::sprite;
using vovuvuzo::DisplayObject;
using vovuvuzo::EventListener;
using vovuvuzo::Touch;
using vovuvuzo::TouchEvent;
using vovuvuzo::TouchList;
namespace TouchPhase = vovuvuzo::TouchPhase;

namespace {

// The chain is captured when setTarget runs, so re-parenting the target later does not change it.
std::shared_ptr<Touch> makeTouch(int id, std::string_view phase, const std::shared_ptr<DisplayObject>& target,
                                 double timestamp = 0.0) {
    auto touch = std::make_shared<Touch>(id);
    touch->setPhase(phase);
    touch->setTarget(target);
    touch->setTimestamp(timestamp);
    return touch;
}

std::string idsOf(const TouchList& touches) {
    std::string ids;
    for (const auto& touch : touches) ids += (ids.empty() ? "" : ",") + std::to_string(touch->id());
    return ids;
}

std::vector<std::string> namesOf(const Touch::BubbleChain& chain) {
    std::vector<std::string> names;
    // Chain links are cast to DisplayObject so that nameOf can read them.
    for (const auto& link : chain) names.push_back(nameOf(dynamic_cast<DisplayObject*>(link.get())));
    return names;
}

// Parent P with child C, and U outside P; all three under the top sprite.
struct Tree {
    std::shared_ptr<vovuvuzo::Sprite> top = sprite("top");
    std::shared_ptr<vovuvuzo::Sprite> p = sprite("P");
    std::shared_ptr<displaytest::TestLeaf> c = leaf("C");
    std::shared_ptr<displaytest::TestLeaf> u = leaf("U");
    Tree() {
        top->addChild(p);
        p->addChild(c);
        top->addChild(u);
    }
};

}  // namespace

TEST(Touch, PositionsKeepThePreviousValueAndTheFirstMovementIsZero) {
    Touch touch(2);
    const auto top = sprite("top");
    const auto space = sprite("space");
    top->addChild(space);
    // space sits at x 10 with x scale 2, so a global x maps to (x - 10) / 2 while y is unchanged.
    space->setX(10);
    space->setScaleX(2);

    touch.setGlobalX(100);
    touch.setGlobalY(50);
    // After only one update, the previous position equals the current one, so the movement is (0,
    // 0).
    displaytest::expectNear(touch.getMovement(*space), {0, 0});
    EXPECT_EQ(touch.previousGlobalX(), 100) << "the first update sets the previous position too";
    EXPECT_EQ(touch.previousGlobalY(), 50);

    touch.setGlobalX(110);
    touch.setGlobalY(40);
    // (110 - 10) / 2 = 50 with y 40; the previous (100, 50) maps to (45, 50), so the movement is
    // 50 - 45 = 5 and 40 - 50 = -10.
    displaytest::expectNear(touch.getLocation(*space), {50, 40});
    displaytest::expectNear(touch.getPreviousLocation(*space), {45, 50});
    displaytest::expectNear(touch.getMovement(*space), {5, -10});
    platform::Point result(99, 99);
    // A fresh sprite with no transform reports the raw global movement: 110 - 100 = 10 and 40 - 50
    // = -10.
    EXPECT_EQ(&touch.getMovement(*sprite("plain"), result), &result) << "a given result is filled and returned";
    displaytest::expectNear(result, {10, -10});
}

TEST(Touch, BubbleChainIsFixedWhenTheTargetIsSet) {
    Tree tree;
    Touch touch(0);
    touch.setTarget(tree.c);
    EXPECT_EQ(namesOf(touch.bubbleChain()), (std::vector<std::string>{"C", "P", "top"}));

    const auto other = sprite("other");
    // Moving C under other changes the tree but not the chain captured earlier.
    other->addChild(tree.c);
    touch.setTarget(tree.c);
    EXPECT_EQ(namesOf(touch.bubbleChain()), (std::vector<std::string>{"C", "P", "top"}))
        << "re-parenting does not change the chain, nor does setting the same target again";
    EXPECT_TRUE(touch.isTouching(*tree.p)) << "the old parent is still touched";
    EXPECT_FALSE(touch.isTouching(*other));

    // Switching the target to U and back forces a rebuild from C's current parents.
    touch.setTarget(tree.u);
    touch.setTarget(tree.c);
    EXPECT_EQ(namesOf(touch.bubbleChain()), (std::vector<std::string>{"C", "other"})) << "a new target rebuilds it";
    touch.setTarget(nullptr);
    EXPECT_TRUE(touch.bubbleChain().empty());
}

TEST(Touch, CloneCopiesTheStateAndBuildsItsOwnChain) {
    Tree tree;
    Touch touch(4);
    touch.setGlobalX(1);
    // Two updates make the previous x 1 and the current x 2, and the clone must keep both.
    touch.setGlobalX(2);
    touch.setGlobalY(3);
    touch.setPhase(TouchPhase::MOVED);
    touch.setTapCount(2);
    touch.setTimestamp(0.5);
    touch.setPressure(0.7);
    touch.setWidth(3);
    touch.setHeight(4);
    touch.setTarget(tree.c);

    const std::shared_ptr<Touch> copy = touch.clone();
    EXPECT_EQ(copy->toString(), "Touch 4: globalX=2, globalY=3, phase=moved");
    EXPECT_EQ(copy->previousGlobalX(), 1);
    EXPECT_EQ(copy->tapCount(), 2);
    EXPECT_EQ(copy->timestamp(), 0.5);
    EXPECT_EQ(copy->pressure(), 0.7);
    EXPECT_EQ(copy->width(), 3);
    EXPECT_EQ(copy->height(), 4);
    EXPECT_EQ(copy->target(), tree.c);
    EXPECT_EQ(namesOf(copy->bubbleChain()), namesOf(touch.bubbleChain()));
    // The names are equal but the address differs, so the clone owns its own chain.
    EXPECT_NE(&copy->bubbleChain(), &touch.bubbleChain());
}

TEST(TouchEvent, QueriesFindTheTouchesOnAnObject) {
    Tree tree;
    const auto onC = makeTouch(3, TouchPhase::MOVED, tree.c);
    const auto onU = makeTouch(7, TouchPhase::BEGAN, tree.u);
    const TouchEvent event(TouchEvent::TOUCH, TouchList{onC, onU});

    struct Case {
        std::string name;
        std::shared_ptr<DisplayObject> target;
        std::string_view phase;
        std::string expected;
    };
    // A touch matches an object when that object is on the touch's chain, optionally in one phase;
    // so P sees only C's touch, U sees its own, and top sees both.
    const std::vector<Case> cases = {
        {"parent, any phase", tree.p, {}, "3"},
        {"child in its phase", tree.c, TouchPhase::MOVED, "3"},
        {"child in another phase", tree.c, TouchPhase::BEGAN, ""},
        {"unrelated object", tree.u, {}, "7"},
        {"common ancestor", tree.top, {}, "3,7"},
        {"object off every chain", sprite("alone"), {}, ""},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(idsOf(event.getTouches(*each.target, each.phase)), each.expected);
    }

    // The list starts with onU, so the appended match comes after it.
    TouchList result{onU};
    event.getTouches(*tree.p, {}, result);
    EXPECT_EQ(idsOf(result), "7,3") << "matches are appended to the given result";

    // Without an id, the first match in list order is returned, here id 3.
    EXPECT_EQ(event.getTouch(*tree.top), onC) << "the default id gives the first match";
    EXPECT_EQ(event.getTouch(*tree.top, {}, 7), onU);
    EXPECT_EQ(event.getTouch(*tree.p, {}, 5), nullptr) << "no matching touch has id 5";
    EXPECT_EQ(event.getTouch(*tree.p, TouchPhase::ENDED), nullptr);
}

TEST(TouchEvent, InteractsWhileATouchOnTheObjectHasNotEnded) {
    Tree tree;
    struct Case {
        std::string name;
        std::vector<std::string_view> phasesOnC;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"every touch ended", {TouchPhase::ENDED, TouchPhase::ENDED}, false},
        {"one hovers", {TouchPhase::ENDED, TouchPhase::HOVER}, true},
        {"one is stationary", {TouchPhase::STATIONARY, TouchPhase::ENDED}, true},
        {"no touch", {}, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The moving touch on U is present in every case, so U's check stays true while P depends
        // only on the touches on C.
        TouchList touches{makeTouch(9, TouchPhase::MOVED, tree.u)};
        for (std::string_view phase : each.phasesOnC) touches.push_back(makeTouch(1, phase, tree.c));
        const TouchEvent event(TouchEvent::TOUCH, touches);
        EXPECT_EQ(event.interactsWith(*tree.p), each.expected);
        EXPECT_TRUE(event.interactsWith(*tree.u)) << "the moving touch on U interacts with U";
    }
}

TEST(TouchEvent, TimestampIsTheNewestOfTheTouches) {
    Tree tree;
    EXPECT_EQ(TouchEvent(TouchEvent::TOUCH, TouchList{makeTouch(0, TouchPhase::BEGAN, tree.c, 0.5),
                                                      makeTouch(1, TouchPhase::BEGAN, tree.c, 0.7),
                                                      makeTouch(2, TouchPhase::BEGAN, tree.c, 0.6)})
                  .timestamp(),
              0.7);
    // An event with no touches reports -1.
    EXPECT_EQ(TouchEvent(TouchEvent::TOUCH, TouchList{}).timestamp(), -1.0);
}

TEST(TouchEvent, ANullListOrTouchIsRefused) {
    // A null list pointer and a null element are both rejected with TypeError.
    EXPECT_THROW(TouchEvent(TouchEvent::TOUCH, std::shared_ptr<TouchList>()), platform::TypeError);
    EXPECT_THROW(TouchEvent(TouchEvent::TOUCH, TouchList{nullptr}), platform::TypeError);
}

TEST(TouchEvent, DispatchReachesEveryObjectOnceAcrossChains) {
    Tree tree;
    Log log;
    const std::vector<std::shared_ptr<DisplayObject>> objects{tree.top, tree.p, tree.c, tree.u};
    for (const std::shared_ptr<DisplayObject>& object : objects) {
        const std::string name = nameOf(object.get());
        object->addEventListener(TouchEvent::TOUCH, EventListener::of([&log, name](vovuvuzo::Event& event) {
            log.push_back(name + " target=" + nameOf(dynamic_cast<DisplayObject*>(event.target())));
        }));
    }
    const auto onC = makeTouch(0, TouchPhase::BEGAN, tree.c);
    const auto onU = makeTouch(1, TouchPhase::BEGAN, tree.u);
    const auto alsoOnC = makeTouch(2, TouchPhase::BEGAN, tree.c);
    TouchEvent event(TouchEvent::TOUCH, TouchList{onC, onU, alsoOnC});

    // onC's chain visits C, P and top; U's chain then adds only U; alsoOnC's chain repeats C's
    // objects and adds nothing.
    onC->dispatchEvent(event);
    onU->dispatchEvent(event);
    alsoOnC->dispatchEvent(event);
    // A touch with no target has an empty chain and delivers nothing.
    Touch(5).dispatchEvent(event);

    EXPECT_EQ(log, (Log{"C target=C", "P target=C", "top target=C", "U target=U"}))
        << "the common ancestor and the second touch's chain are not visited twice";
    EXPECT_EQ(event.target(), nullptr) << "the target is given back after each chain";
}

TEST(TouchEvent, StopsPersistAndANonBubblingEventReachesOnlyTheTarget) {
    Tree tree;
    Log log;
    const auto record = [&log](const std::string& name, bool stop) {
        return EventListener::of([&log, name, stop](vovuvuzo::Event& event) {
            log.push_back(name);
            if (stop) event.stopPropagation();
        });
    };
    tree.c->addEventListener(TouchEvent::TOUCH, record("C", true));
    tree.p->addEventListener(TouchEvent::TOUCH, record("P", false));
    tree.u->addEventListener(TouchEvent::TOUCH, record("U", false));
    tree.top->addEventListener(TouchEvent::TOUCH, record("top", false));

    // C stops propagation, so P and top are skipped; the stop persists, yet U's chain still
    // delivers to U, its first unvisited object, and then stops.
    TouchEvent stopped(TouchEvent::TOUCH, TouchList{});
    stopped.dispatch(makeTouch(0, TouchPhase::BEGAN, tree.c)->bubbleChain());
    stopped.dispatch(makeTouch(1, TouchPhase::BEGAN, tree.u)->bubbleChain());
    EXPECT_EQ(log, (Log{"C", "U"})) << "after a stop, a later chain reaches only its first unvisited object";

    log.clear();
    // With all three trailing flags false, the event reaches only the first object of the chain.
    TouchEvent direct(TouchEvent::TOUCH, TouchList{}, false, false, false);
    direct.dispatch(makeTouch(0, TouchPhase::BEGAN, tree.u)->bubbleChain());
    EXPECT_EQ(log, (Log{"U"})) << "a non-bubbling event stops at the chain's first object";
}
