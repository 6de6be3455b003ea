/*
 * Checks the Stage display object with GoogleTest: the transform and filter setters it refuses,
 * hit testing at its edges and under visibility, camera figures derived from its field of view,
 * the enter-frame broadcast to listening objects, snapshots without a GPU context, and how the
 * current engine holds its stage. Tests that only need geometry build a Stage directly. Tests that
 * broadcast enter-frame events go through the stage of a CurrentEngine helper. Table-driven tests
 * run each case under SCOPED_TRACE, so a failure names its case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/Stage.h"
#include "engine/errors/MissingContextError.h"
#include "engine/events/EnterFrameEvent.h"
#include "engine/events/Event.h"
#include "platform/util/Error.h"
#include "support/DisplayTestSupport.h"

namespace stagetest {

using namespace displaytest;
using platform::Point;
using platform::Vector3D;
using vovuvuzo::DisplayObject;
using vovuvuzo::EnterFrameEvent;
using vovuvuzo::Event;
using vovuvuzo::EventListener;
using vovuvuzo::Stage;

namespace {

// Builds a listener that logs the name and the passed time. std::to_string prints six decimals, so
// 0.5 is logged as "0.500000". The log is captured by reference and must outlive every call. The
// static_cast relies on the listener being registered only for ENTER_FRAME.
EventListener countFrames(Log& log, const std::string& name) {
    return EventListener::of([&log, name](Event& event) {
        log.push_back(name + " " + std::to_string(static_cast<EnterFrameEvent&>(event).passedTime()));
    });
}

// Each axis is compared on its own, so a failure names the component that is off.
void expectNear(const Vector3D& actual, const Vector3D& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

// Every refused setter must throw IllegalOperationError with its own message and leave the stage
// untouched: identity matrix and no filter. The last case shows that setting "x" by name goes
// through the same refusal as setX.
TEST(StageSetters, ForbiddenSettersFailWithTheirMessagesAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(Stage&)> set;
        const char* message;
    };
    const Case cases[] = {
        {"width", [](Stage& s) { s.setWidth(10); }, "Cannot set width of stage"},
        {"height", [](Stage& s) { s.setHeight(10); }, "Cannot set height of stage"},
        {"x", [](Stage& s) { s.setX(10); }, "Cannot set x-coordinate of stage"},
        {"y", [](Stage& s) { s.setY(10); }, "Cannot set y-coordinate of stage"},
        {"scaleX", [](Stage& s) { s.setScaleX(2); }, "Cannot scale stage"},
        {"scaleY", [](Stage& s) { s.setScaleY(2); }, "Cannot scale stage"},
        {"skewX", [](Stage& s) { s.setSkewX(0.1); }, "Cannot skew stage"},
        {"skewY", [](Stage& s) { s.setSkewY(0.1); }, "Cannot skew stage"},
        {"rotation", [](Stage& s) { s.setRotation(0.1); }, "Cannot rotate stage"},
        {"filter", [](Stage& s) { s.setFilter(std::make_shared<RecordingFilter>()); },
         "Cannot add filter to stage. Add it to 'root' instead!"},
        {"x by name", [](Stage& s) { s.setNumber("x", 10); }, "Cannot set x-coordinate of stage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stage per case, so a change a broken setter made cannot hide or cause a failure
        // in another case.
        const auto stage = std::make_shared<Stage>(375, 667);
        try {
            c.set(*stage);
            // Reached only when the setter returned normally. An exception of any other type
            // leaves the loop and fails the whole test.
            ADD_FAILURE() << "the setter is refused";
        } catch (const platform::IllegalOperationError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(stage->transformationMatrix(), platform::Matrix());
        EXPECT_EQ(stage->filter(), nullptr);
    }
}

TEST(StageHitTest, TheStageAreaIncludesItsRightAndBottomEdges) {
    const auto stage = std::make_shared<Stage>(375, 667);
    const auto item = leaf("item", {0, 0, 10, 10});
    stage->addChild(item);
    // The 10 by 10 item now covers x from 100 to 110 and y from 0 to 10, so the point (105, 5)
    // lies on it and (50, 50) misses it.
    item->setX(100);
    struct Case {
        const char* name;
        Point point;
        bool visible;
        bool forTouch;
        const DisplayObject* expected;
    };
    // (375, 667) is the exact bottom-right corner and still counts as the stage. -0.5 and 667.5
    // lie just outside. An invisible stage yields nullptr for a touch test, while a plain test
    // still finds the child.
    const Case cases[] = {
        {"bottom-right corner", {375, 667}, true, true, stage.get()},
        {"left of the stage", {-0.5, 10}, true, false, nullptr},
        {"below the stage", {10, 667.5}, true, false, nullptr},
        {"on a child", {105, 5}, true, true, item.get()},
        {"inside, missing every child", {50, 50}, true, true, stage.get()},
        {"invisible stage, touch test", {50, 50}, false, true, nullptr},
        {"invisible stage, plain test", {105, 5}, false, false, item.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Visibility carries over between cases on the shared stage, so every case sets it
        // explicitly.
        stage->setVisible(c.visible);
        EXPECT_EQ(stage->hitTest(c.point, c.forTouch), c.expected);
    }
}

TEST(StageCamera, FiguresForAPortraitStage) {
    const auto stage = std::make_shared<Stage>(375, 667);
    const double focalLength = 375 / (2 * std::tan(0.5));
    EXPECT_NEAR(stage->focalLength(), 343.216, 1e-3);
    EXPECT_NEAR(stage->focalLength(), focalLength, 1e-9);
    // The camera sits over the stage centre (375/2, 667/2) and at -focalLength on the z axis.
    expectNear(stage->cameraPosition(), Vector3D(187.5, 333.5, -focalLength), 1e-9);

    stage->setProjectionOffset({10, -20});
    // The projection offset moves the camera in x and y only: 187.5 + 10 = 197.5 and 333.5 - 20 =
    // 313.5.
    expectNear(stage->cameraPosition(), Vector3D(197.5, 313.5, -focalLength), 1e-9);
    Point offset(1, 1);
    // The local offset is changed after the call to prove the stage did not keep a reference to
    // it.
    stage->setProjectionOffset(offset);
    offset.x = 50;
    EXPECT_EQ(stage->projectionOffset(), Point(1, 1)) << "the stage keeps a copy of the offset";
    // Resets the offset so the child's camera position below depends only on the child's own
    // placement.
    stage->setProjectionOffset({0, 0});

    const auto child = leaf("child");
    stage->addChild(child);
    child->setX(100);
    child->setY(50);
    // The camera expressed in the child's space: 187.5 - 100 = 87.5 and 333.5 - 50 = 283.5. z is
    // unchanged because the child has no depth.
    expectNear(stage->getCameraPosition(child.get()), Vector3D(87.5, 283.5, -focalLength), 1e-9);

    // The field of view is set away from 1.0 first. Getting 1.0 back then proves that
    // setFocalLength recomputes the field of view.
    stage->setFieldOfView(0.3);
    stage->setFocalLength(focalLength);
    EXPECT_NEAR(stage->fieldOfView(), 1.0, 1e-12) << "the focal length gives back the field of view";
    // At a fixed field of view the focal length scales with the width, so 750 points doubles it.
    stage->setStageWidth(750);
    EXPECT_NEAR(stage->focalLength(), 2 * focalLength, 1e-9) << "the focal length follows the stage width";
}

// Listeners are registered as sibling, child, parent, which differs from tree order. The log shows
// the broadcast follows registration.
TEST(StageEnterFrame, ReachesRegisteredObjectsInRegistrationOrder) {
    CurrentEngine env;
    Stage& stage = env.stage();
    const auto parent = sprite("parent");
    const auto child = leaf("child");
    const auto sibling = leaf("sibling");
    stage.addChild(parent);
    parent->addChild(child);
    stage.addChild(sibling);
    Log log;
    sibling->addEventListener(Event::ENTER_FRAME, countFrames(log, "sibling"));
    child->addEventListener(Event::ENTER_FRAME, countFrames(log, "child"));
    parent->addEventListener(Event::ENTER_FRAME, countFrames(log, "parent"));
    stage.advanceTime(0.5);
    EXPECT_EQ(log, (Log{"sibling 0.500000", "child 0.500000", "parent 0.500000"}));
}

// The first receiver's listener registers late and removes leaver while the broadcast runs. In
// frame one, leaver is still called and late is not. In frame two, late is called and leaver, now
// off the stage, is not.
TEST(StageEnterFrame, ReceiversAreGatheredBeforeTheFirstIsCalled) {
    CurrentEngine env;
    Stage& stage = env.stage();
    const auto leaver = leaf("leaver");
    const auto late = leaf("late");
    const auto first = leaf("first");
    stage.addChild(first);
    stage.addChild(leaver);
    stage.addChild(late);
    Log log;
    first->addEventListener(Event::ENTER_FRAME, EventListener::of([&] {
        log.push_back("first");
        // The hasEventListener guard keeps frame two from adding a second listener to late. The
        // parent() check keeps it from removing leaver twice.
        if (!late->hasEventListener(Event::ENTER_FRAME)) {
            late->addEventListener(Event::ENTER_FRAME, EventListener::of([&] { log.push_back("late"); }));
        }
        if (leaver->parent()) stage.removeChild(leaver);
    }));
    leaver->addEventListener(Event::ENTER_FRAME, EventListener::of([&] { log.push_back("leaver"); }));
    stage.advanceTime(0.1);
    EXPECT_EQ(log, (Log{"first", "leaver"})) << "a registration during the broadcast counts from the next frame, "
                                                "an object leaving the stage still gets this frame's event";
    log.clear();
    stage.advanceTime(0.1);
    EXPECT_EQ(log, (Log{"first", "late"}));
}

TEST(StageEnterFrame, AnObjectDestroyedByAnEarlierReceiverIsStillSafe) {
    CurrentEngine env;
    Stage& stage = env.stage();
    // Not const: the killer's lambda resets this very pointer by reference, which drops the test's
    // ownership.
    auto victim = leaf("victim");
    const auto killer = leaf("killer");
    stage.addChild(killer);
    stage.addChild(victim);
    // Observes victim's destruction without keeping it alive.
    std::weak_ptr<DisplayObject> watched = victim;
    Log log;
    killer->addEventListener(Event::ENTER_FRAME, EventListener::of([&] {
        if (victim) {
            stage.removeChild(victim);
            victim.reset();
        }
    }));
    victim->addEventListener(Event::ENTER_FRAME, EventListener::of([&] { log.push_back("victim"); }));
    stage.advanceTime(0.1);
    // The victim still runs after the killer removed and released it. The expired weak_ptr
    // afterwards shows it was freed once the broadcast ended.
    EXPECT_EQ(log, Log{"victim"}) << "the gathered receiver is held until the broadcast ends";
    EXPECT_TRUE(watched.expired());
    stage.advanceTime(0.1);
    EXPECT_EQ(log, Log{"victim"});
}

TEST(StageSnapshot, WithoutAGpuContextDrawToBitmapDataRaisesMissingContextError) {
    const auto stage = std::make_shared<Stage>(375, 667);
    // The same snapshot call must fail both with no engine at all and with an engine that has no
    // context.
    for (const bool withEngine : {false, true}) {
        SCOPED_TRACE(withEngine ? "engine without a context" : "no engine");
        // Declared inside the loop, so the engine exists only during the second pass and is
        // destroyed at the end of it.
        std::unique_ptr<CurrentEngine> env;
        if (withEngine) env = std::make_unique<CurrentEngine>();
        try {
            stage->drawToBitmapData();
            ADD_FAILURE() << "a snapshot needs a GPU context";
        } catch (const vovuvuzo::MissingContextError& error) {
            EXPECT_STREQ(error.what(), "Vovuvuzo context is missing");
        }
    }
}

TEST(StageEngine, TheCurrentEngineHoldsTheStageOfItsViewport) {
    // Precondition: no engine is current when the test starts, otherwise the first and last checks
    // are meaningless.
    EXPECT_EQ(vovuvuzo::Vovuvuzo::current(), nullptr);
    {
        vovuvuzo::Vovuvuzo engine({0, 0, 750.9, 1334});
        engine.makeCurrent();
        EXPECT_EQ(vovuvuzo::Vovuvuzo::current(), &engine);
        // The viewport width of 750.9 becomes a stage width of 750, so the fraction is dropped.
        EXPECT_EQ(engine.stage()->stageWidth(), 750);
        EXPECT_EQ(engine.stage()->stageHeight(), 1334);
        EXPECT_EQ(engine.context(), nullptr);
        engine.stage()->setStageWidth(375);
        // The scale factor is the viewport width over the stage width: 750.9 / 375 ≈ 2.0024.
        EXPECT_NEAR(engine.contentScaleFactor(), 750.9 / 375, 1e-12) << "back-buffer pixels per stage point";
    }
    EXPECT_EQ(vovuvuzo::Vovuvuzo::current(), nullptr) << "a destroyed engine is no longer current";
}

}  // namespace stagetest
