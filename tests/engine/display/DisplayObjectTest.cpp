/*
 * Tests for a single display object. They check placement (the matrix built from position, pivot,
 * scale, skew and rotation, and its decomposition back), angle and alpha limits, access by
 * property name, width and height, matrices between tree members, root, stage and base, hit
 * testing with masks, alignPivot, enter-frame registration, event filtering, dispose and lifetime.
 * Expected matrices and points come from independent hand computations (placeByHand,
 * globalMatrixByHand), not from the code under test. Engine-dependent tests create a CurrentEngine
 * or their own Vovuvuzo.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "platform/util/Error.h"
#include "support/DisplayTestSupport.h"

namespace displayobjecttest {

using namespace displaytest;
using platform::Matrix;
using platform::Point;
using platform::Rectangle;
using vovuvuzo::DisplayObject;
using vovuvuzo::Event;
using vovuvuzo::EventListener;
using vovuvuzo::Sprite;

namespace {

// Angles throughout are in radians.
constexpr double pi = std::numbers::pi;

// One set of placement values for a test case, with angles in radians.
struct Placement {
    const char* name;
    double x, y, pivotX, pivotY, scaleX, scaleY, skewX, skewY, rotation;
};

void place(DisplayObject& object, const Placement& p) {
    object.setX(p.x);
    object.setY(p.y);
    object.setPivotX(p.pivotX);
    object.setPivotY(p.pivotY);
    object.setScaleX(p.scaleX);
    object.setScaleY(p.scaleY);
    object.setSkewX(p.skewX);
    object.setSkewY(p.skewY);
    object.setRotation(p.rotation);
}

// The placement applied step by step: -pivot, scale, skew, rotate, +position.
Point placeByHand(const Placement& p, Point local) {
    const double x = (local.x - p.pivotX) * p.scaleX;
    const double y = (local.y - p.pivotY) * p.scaleY;
    // skewY turns the x axis and skewX turns the y axis. With both at 0 this step changes nothing.
    const double skewedX = x * std::cos(p.skewY) - y * std::sin(p.skewX);
    const double skewedY = x * std::sin(p.skewY) + y * std::cos(p.skewX);
    const double rotatedX = skewedX * std::cos(p.rotation) - skewedY * std::sin(p.rotation);
    const double rotatedY = skewedX * std::sin(p.rotation) + skewedY * std::cos(p.rotation);
    return {rotatedX + p.x, rotatedY + p.y};
}

// The object's matrix into the space above its tree's top, multiplied up the chain by hand.
Matrix globalMatrixByHand(const DisplayObject& object) {
    // Starts from the object's own matrix and concatenates each parent's in turn up the chain,
    // including the top's own matrix.
    Matrix result;
    for (const DisplayObject* current = &object; current; current = current->parent()) {
        result.concat(current->transformationMatrix());
    }
    return result;
}

}  // namespace

// Each placement maps four sample points, and each must land where the hand computation puts it.
TEST(DisplayObjectMatrix, MapsLocalPointsByPivotScaleSkewRotationAndPosition) {
    const Placement cases[] = {
        {"identity", 0, 0, 0, 0, 1, 1, 0, 0, 0},
        {"position, pivot and scale", 10, 20, 5, 5, 2, 1, 0, 0, 0},
        {"rotation with pivot", 3, 4, 1, 2, 2, 3, 0, 0, 0.7},
        {"skew without pivot", 3, 4, 0, 0, 1.5, 0.5, 0.3, -0.2, 0},
        {"skew with pivot and rotation", -7, 2, 4, -3, 2, -1, 0.4, 0.1, 1.2},
        {"negative scale", 1, 1, 0, 0, -1, -2, 0, 0, 0},
    };
    for (const Placement& placement : cases) {
        SCOPED_TRACE(placement.name);
        const auto object = leaf("object");
        place(*object, placement);
        for (const Point local : {Point(0, 0), Point(1, 0), Point(0, 1), Point(3, -2)}) {
            expectNear(object->transformationMatrix().transformPoint(local), placeByHand(placement, local));
        }
    }
    const auto object = leaf("object");
    place(*object, cases[1]);
    EXPECT_EQ(object->transformationMatrix(), Matrix(2, 0, 0, 1, 0, 15)) << "x 10, y 20, pivot (5, 5), scaleX 2";
}

// The reference is taken once, before any change, and is read again after each setter.
TEST(DisplayObjectMatrix, FollowsEachPlacementChange) {
    const auto object = leaf("object");
    const Matrix& matrix = object->transformationMatrix();
    EXPECT_EQ(matrix, Matrix()) << "a new object has the identity matrix";
    object->setX(5);
    EXPECT_EQ(object->transformationMatrix().tx, 5);
    object->setScaleY(3);
    object->setRotation(pi / 2);
    // With scaleY 3 and a quarter turn: a = cos 0 = 0, b = sin = 1, c = -sin × 3 = -3, d = 0, tx =
    // 5.
    expectNear(object->transformationMatrix(), Matrix(0, 1, -3, 0, 5, 0));
    // The object rebuilds its own matrix in place, so the reference stays valid across changes.
    EXPECT_EQ(&object->transformationMatrix(), &matrix) << "the object's own matrix is handed out, not a copy";
}

// Decomposition expectations: the half turn comes back as scales -1 and -1 with rotation 0. For
// the skew matrix, c = 0.5 and d = 1 give tan(skewX) = -0.5, so skewX = atan(-0.5) and scaleY = 1
// / cos(skewX).
TEST(DisplayObjectMatrix, DecomposesAnAssignedMatrix) {
    struct Case {
        const char* name;
        Matrix matrix;
        double scaleX, scaleY, skewX, skewY, rotation;
    };
    const double skew = std::atan(-0.5);
    const Case cases[] = {
        {"half turn", Matrix(-1, 0, 0, -1, 0, 0), -1, -1, 0, 0, 0},
        {"quarter turn", Matrix(0, 1, -1, 0, 5, 6), 1, 1, 0, 0, pi / 2},
        {"skew", Matrix(1, 0, 0.5, 1, 0, 0), 1, 1 / std::cos(skew), skew, 0, 0},
        {"scale and rotation", Matrix(2 * std::cos(0.3), 2 * std::sin(0.3), -3 * std::sin(0.3), 3 * std::cos(0.3), 1, 2),
         2, 3, 0, 0, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto object = leaf("object");
        // The pivot is set first so the test can show that assigning a matrix resets it.
        object->setPivotX(7);
        object->setPivotY(8);
        object->setTransformationMatrix(c.matrix);
        EXPECT_NEAR(object->scaleX(), c.scaleX, 1e-9);
        EXPECT_NEAR(object->scaleY(), c.scaleY, 1e-9);
        EXPECT_NEAR(object->skewX(), c.skewX, 1e-9);
        EXPECT_NEAR(object->skewY(), c.skewY, 1e-9);
        EXPECT_NEAR(object->rotation(), c.rotation, 1e-9);
        EXPECT_EQ(object->x(), c.matrix.tx);
        EXPECT_EQ(object->y(), c.matrix.ty);
        EXPECT_EQ(object->pivotX(), 0) << "assigning a matrix clears the pivot";
        EXPECT_EQ(object->transformationMatrix(), c.matrix) << "the assigned matrix is kept as it is";
        // Moving away and back makes the object rebuild the matrix from the decomposed values,
        // which must reproduce the assigned matrix.
        object->setX(c.matrix.tx + 1);
        object->setX(c.matrix.tx);
        expectNear(object->transformationMatrix(), c.matrix);
    }
}

// Angles wrap into a half-turn range around zero, so 3π/2 becomes -π/2. Alpha is clamped to 0..1.
TEST(DisplayObjectProperties, NormaliseAnglesAndClampAlpha) {
    const auto object = leaf("object");
    object->setRotation(3 * pi / 2);
    EXPECT_NEAR(object->rotation(), -pi / 2, 1e-12);
    object->setSkewX(3 * pi / 2);
    EXPECT_NEAR(object->skewX(), -pi / 2, 1e-12);
    object->setAlpha(1.5);
    EXPECT_EQ(object->alpha(), 1.0);
    object->setAlpha(-0.2);
    EXPECT_EQ(object->alpha(), 0.0);
}

// Each named property written as 0.25 must read back as exactly 0.25.
TEST(DisplayObjectProperties, NamedNumbersReadAndWriteThePlacement) {
    const auto object = leaf("object", {0, 0, 100, 50});
    for (const char* name : {"x", "y", "pivotX", "pivotY", "scaleX", "scaleY", "skewX", "skewY", "rotation", "alpha"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(object->setNumber(name, 0.25));
        double value = 0;
        EXPECT_TRUE(object->getNumber(name, value));
        EXPECT_EQ(value, 0.25);
    }
    const auto sized = leaf("sized", {0, 0, 100, 50});
    // The local width is 100, so a width of 50 needs scaleX 0.5.
    EXPECT_TRUE(sized->setNumber("width", 50));
    EXPECT_EQ(sized->scaleX(), 0.5) << "width is written through scaleX";
    double height = 0;
    EXPECT_TRUE(sized->getNumber("height", height));
    EXPECT_EQ(height, 50);
    // An unknown name returns false and leaves the output value at 7.
    double unknown = 7;
    EXPECT_FALSE(sized->getNumber("depth", unknown));
    EXPECT_EQ(unknown, 7);
    EXPECT_FALSE(sized->setNumber("depth", 1));
}

// Width and height are measured in the parent's space.
TEST(DisplayObjectSize, WidthAndHeightActThroughTheScaleInTheParentsSpace) {
    const auto parent = sprite("parent");
    const auto rotated = leaf("rotated", {0, 0, 100, 50});
    parent->addChild(rotated);
    rotated->setRotation(pi / 2);
    // After a quarter turn, the parent-space width at scaleX 1 is the local height, 50. Reaching
    // 100 needs scaleX 2, yet scaleX now stretches along the parent's vertical axis, so the
    // measured width stays 50.
    rotated->setWidth(100);
    EXPECT_NEAR(rotated->scaleX(), 2, 1e-9) << "the measured width at scaleX 1 is the local height, 50";
    EXPECT_NEAR(rotated->width(), 50, 1e-9) << "scaleX does not widen an object turned by a quarter";

    const auto flat = leaf("flat", {0, 0, 0, 10});
    // With zero local width, no scale can reach 30, and scaleX stays 1.
    flat->setWidth(30);
    EXPECT_EQ(flat->scaleX(), 1) << "an object without width keeps scaleX 1";

    const auto plain = leaf("plain", {0, 0, 100, 50});
    plain->setHeight(25);
    EXPECT_EQ(plain->scaleY(), 0.5);
    EXPECT_EQ(plain->height(), 25);
}

// Expected matrix from one object to another: the from-object's matrix up the chain, followed by
// the inverse of the to-object's. The cases cover parents, children, siblings, cousins and uncles.
TEST(DisplayObjectSpaces, TransformationMatrixBetweenAnyTwoObjectsOfATree) {
    const auto root = sprite("root");
    const auto a = sprite("a");
    const auto a1 = leaf("a1");
    const auto b = sprite("b");
    const auto b1 = leaf("b1");
    const auto b11 = sprite("b11");
    root->addChild(a);
    a->addChild(a1);
    root->addChild(b);
    b->addChild(b1);
    b->addChild(b11);
    root->setX(100);
    a->setX(10);
    a->setScaleX(2);
    a1->setX(1);
    a1->setY(2);
    a1->setRotation(0.3);
    b->setY(50);
    b->setRotation(0.5);
    b1->setScaleY(3);
    b11->setSkewX(0.2);
    b11->setX(-4);

    struct Case {
        const char* name;
        const DisplayObject* from;
        const DisplayObject* to;
    };
    const Case cases[] = {
        {"to the parent", a1.get(), a.get()},     {"to a direct child", a.get(), a1.get()},
        {"to the tree's top", a1.get(), root.get()}, {"to a grandchild", root.get(), b1.get()},
        {"to a cousin", a1.get(), b1.get()},      {"to a sibling", b1.get(), b11.get()},
        {"to an uncle", b1.get(), a.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Matrix expected = globalMatrixByHand(*c.from);
        Matrix toInverse = globalMatrixByHand(*c.to);
        toInverse.invert();
        expected.concat(toInverse);
        expectNear(c.from->getTransformationMatrix(c.to), expected);
    }
    // To itself the result is the identity. To its own parent it is exactly the object's own
    // matrix. With no target it is the whole chain, including the top's own matrix.
    EXPECT_EQ(a1->getTransformationMatrix(a1.get()), Matrix()) << "to itself: the identity";
    EXPECT_EQ(a1->getTransformationMatrix(a.get()), a1->transformationMatrix());
    expectNear(a1->getTransformationMatrix(nullptr), globalMatrixByHand(*a1));

    // stranger shares no tree with a1, so the call must throw.
    const auto stranger = leaf("stranger");
    try {
        a1->getTransformationMatrix(stranger.get());
        ADD_FAILURE() << "an object of another tree is not connected";
    } catch (const platform::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Object not connected to target");
    }

    // localToGlobal on a tree with no stage stops in root's own space: the hand chain has root's
    // matrix (x 100) taken back out, unlike getTransformationMatrix(nullptr) above.
    const Point local(3, -4);
    const Point global = a1->localToGlobal(local);
    Matrix toRootSpace = globalMatrixByHand(*a1);
    Matrix aboveRoot = root->transformationMatrix();
    aboveRoot.invert();
    toRootSpace.concat(aboveRoot);
    SCOPED_TRACE("global coordinates are those of the tree's top");
    expectNear(global, toRootSpace.transformPoint(local));
    // Going out through global space and back in must equal the direct a1-to-b1 matrix.
    expectNear(b1->globalToLocal(a1->localToGlobal(local)),
               a1->getTransformationMatrix(b1.get()).transformPoint(local));
    expectNear(a1->globalToLocal(global), local);
}

// root() is the ancestor that is the stage's direct child, stage() the stage, and base() the
// topmost object. For a tree off the stage, root and stage are null and base is the tree's top.
TEST(DisplayObjectSpaces, BaseRootAndStageFollowTheParentChain) {
    CurrentEngine env;
    vovuvuzo::Stage& stage = env.stage();
    const auto world = sprite("world");
    const auto inner = sprite("inner");
    const auto item = leaf("item");
    stage.addChild(world);
    world->addChild(inner);
    inner->addChild(item);
    EXPECT_EQ(world->root(), world.get()) << "the stage's child is its own root";
    EXPECT_EQ(item->root(), world.get());
    EXPECT_EQ(item->stage(), &stage);
    EXPECT_EQ(&item->base(), &stage);

    const auto detached = sprite("detached");
    const auto detachedItem = leaf("detachedItem");
    detached->addChild(detachedItem);
    EXPECT_EQ(detachedItem->root(), nullptr);
    EXPECT_EQ(detachedItem->stage(), nullptr);
    EXPECT_EQ(&detachedItem->base(), detached.get());
}

// The leaf covers 0..10. The top-left corner is inside, while the right and bottom edges are
// outside. Invisibility and untouchability only stop touch tests.
TEST(DisplayObjectHitTest, HonoursBoundsEdgesVisibilityAndTouchability) {
    struct Case {
        const char* name;
        Point point;
        bool visible;
        bool touchable;
        bool forTouch;
        bool hits;
    };
    const Case cases[] = {
        {"inside", {5, 5}, true, true, true, true},
        {"top-left corner", {0, 0}, true, true, true, true},
        {"right edge", {10, 5}, true, true, false, false},
        {"bottom edge", {5, 10}, true, true, false, false},
        {"invisible, touch test", {5, 5}, false, true, true, false},
        {"invisible, plain test", {5, 5}, false, true, false, true},
        {"untouchable, touch test", {5, 5}, true, false, true, false},
        {"untouchable, plain test", {5, 5}, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto object = leaf("object", {0, 0, 10, 10});
        object->setVisible(c.visible);
        object->setTouchable(c.touchable);
        EXPECT_EQ(object->hitTest(c.point, c.forTouch), c.hits ? object.get() : nullptr);
    }
}

// The off-stage mask is placed in the object's own space and covers x 50..60, so (55, 5) is hit
// and (5, 5) is not.
TEST(DisplayObjectHitTest, AMaskedObjectIsHitOnlyWhereItsMaskIsHit) {
    const auto object = leaf("object", {0, 0, 100, 100});
    const auto mask = leaf("mask", {0, 0, 10, 10});
    mask->setX(50);
    object->setMask(mask);
    EXPECT_TRUE(mask->isMask());
    EXPECT_EQ(object->hitTest({55, 5}), object.get()) << "a mask off the stage lies in the object's space";
    EXPECT_EQ(object->hitTest({5, 5}), nullptr);
    mask->setVisible(false);
    EXPECT_EQ(object->hitTest({55, 5}), nullptr) << "an invisible mask hits nothing";

    CurrentEngine env;
    const auto onStage = leaf("onStage", {0, 0, 100, 100});
    const auto stageMask = leaf("stageMask", {0, 0, 10, 10});
    env.stage().addChild(onStage);
    env.stage().addChild(stageMask);
    onStage->setX(190);
    stageMask->setX(200);
    onStage->setMask(stageMask);
    // On the stage, the object sits at x 190 and the mask at 200..210. Local (15, 5) lies at stage
    // x 205, inside the mask, while local (5, 5) lies at 195, outside it.
    EXPECT_EQ(onStage->hitTest({15, 5}), onStage.get()) << "a mask on the stage masks by its stage position";
    EXPECT_EQ(onStage->hitTest({5, 5}), nullptr);
}

// For bounds of 100 × 50, left/top puts the pivot at (0, 0), center at (50, 25) and right/bottom
// at (100, 50). In each case the pivot point must land on the object's position (30, 40) in the
// parent's space.
TEST(DisplayObjectPivot, AlignPivotPlacesThePivotOnTheBoundsOrChangesNothing) {
    struct Case {
        const char* h;
        const char* v;
        Point pivot;
    };
    for (const Case& c : {Case{"left", "top", {0, 0}}, Case{"center", "center", {50, 25}},
                          Case{"right", "bottom", {100, 50}}}) {
        SCOPED_TRACE(std::string(c.h) + " " + c.v);
        const auto parent = sprite("parent");
        const auto object = leaf("object", {0, 0, 100, 50});
        parent->addChild(object);
        object->setX(30);
        object->setY(40);
        object->alignPivot(c.h, c.v);
        EXPECT_EQ(Point(object->pivotX(), object->pivotY()), c.pivot);
        expectNear(object->localToGlobal(c.pivot), Point(30, 40));
    }

    struct Invalid {
        const char* h;
        const char* v;
        const char* message;
    };
    // Each invalid word must be named in the message and leave the pivot and matrix as they were.
    for (const Invalid& c : {Invalid{"middle", "top", "Invalid horizontal alignment: middle"},
                             Invalid{"left", "middle", "Invalid vertical alignment: middle"}}) {
        SCOPED_TRACE(c.message);
        const auto object = leaf("object", {0, 0, 100, 50});
        object->setPivotX(3);
        const Matrix before = object->transformationMatrix();
        try {
            object->alignPivot(c.h, c.v);
            ADD_FAILURE() << "an invalid alignment is refused";
        } catch (const platform::ArgumentError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(object->pivotX(), 3) << "a failed alignPivot leaves the pivot as it was";
        EXPECT_EQ(object->pivotY(), 0);
        EXPECT_EQ(object->transformationMatrix(), before);
    }
}

// Each advanceTime delivers one ENTER_FRAME to each registered object. The frame count therefore
// shows, step by step, whether the object is registered.
TEST(DisplayObjectEnterFrame, RegistrationFollowsListenersAndStageMembership) {
    CurrentEngine env;
    vovuvuzo::Stage& stage = env.stage();
    const auto object = leaf("object");
    int frames = 0;
    // Keeps one listener value so that removeEventListener can match the one that was added.
    const EventListener onFrame = EventListener::of([&frames] { ++frames; });

    object->addEventListener(Event::ENTER_FRAME, onFrame);
    stage.advanceTime(0.1);
    EXPECT_EQ(frames, 0) << "an object off the stage is not registered";
    stage.addChild(object);
    stage.advanceTime(0.1);
    EXPECT_EQ(frames, 1) << "joining the stage registers it";
    object->removeEventListener(Event::ENTER_FRAME, onFrame);
    stage.advanceTime(0.1);
    EXPECT_EQ(frames, 1) << "removing the last listener unregisters it";
    object->addEventListener(Event::ENTER_FRAME, onFrame);
    stage.advanceTime(0.1);
    EXPECT_EQ(frames, 2) << "a listener added on the stage registers at once";
    stage.removeChild(object);
    stage.advanceTime(0.1);
    EXPECT_EQ(frames, 2) << "leaving the stage unregisters it";
    stage.addChild(object);
    object->removeEventListeners();
    stage.advanceTime(0.1);
    EXPECT_EQ(frames, 2) << "removing all listeners unregisters it";
}

TEST(DisplayObjectEnterFrame, WithoutACurrentEngineRegistrationWaitsForAddedToStage) {
    // Requires that no engine is current, because an earlier test leaving one current would hide
    // the case under test.
    ASSERT_EQ(vovuvuzo::Vovuvuzo::current(), nullptr);
    vovuvuzo::Vovuvuzo engine({0, 0, 100, 100});
    vovuvuzo::Stage& stage = *engine.stage();
    const auto object = leaf("object");
    // The object joins the stage and gets its listener while no engine is current.
    stage.addChild(object);
    int frames = 0;
    object->addEventListener(Event::ENTER_FRAME, EventListener::of([&frames] { ++frames; }));
    engine.makeCurrent();
    stage.advanceTime(0.1);
    EXPECT_EQ(frames, 0) << "nothing was registered without a current engine";
    stage.removeChild(object);
    // Leaving and rejoining raises addedToStage, which registers the object now that an engine is
    // current.
    stage.addChild(object);
    stage.advanceTime(0.1);
    EXPECT_EQ(frames, 1) << "addedToStage registers it once there is an engine";
}

// On an object with no stage, a directly dispatched REMOVED_FROM_STAGE reaches no listener, while
// REMOVED does.
TEST(DisplayObjectEvents, RemovedFromStageReachesOnlyObjectsOnAStage) {
    const auto object = leaf("object");
    Log log;
    object->addEventListener(Event::REMOVED_FROM_STAGE, logEvents(log));
    object->addEventListener(Event::REMOVED, logEvents(log));
    object->dispatchEventWith(Event::REMOVED_FROM_STAGE);
    object->dispatchEventWith(Event::REMOVED);
    EXPECT_EQ(log, Log{"removed object(object)"});
}

// After dispose: the filter has been disposed but is still assigned, the mask is detached and no
// longer counts as a mask, the object and its mask have no listeners, and the object keeps its
// parent.
TEST(DisplayObjectDispose, ReleasesFilterMaskAndListenersButStaysInItsParent) {
    const auto parent = sprite("parent");
    const auto object = leaf("object");
    const auto mask = leaf("mask");
    const auto filter = std::make_shared<RecordingFilter>();
    parent->addChild(object);
    object->setFilter(filter);
    object->setMask(mask);
    int calls = 0;
    object->addEventListener("custom", EventListener::of([&calls] { ++calls; }));
    mask->addEventListener("custom", EventListener::of([&calls] { ++calls; }));

    object->dispose();
    EXPECT_EQ(filter->log, Log{"dispose"});
    EXPECT_EQ(object->filter(), filter) << "the disposed filter stays assigned";
    EXPECT_EQ(object->mask(), nullptr);
    EXPECT_FALSE(mask->isMask());
    object->dispatchEventWith("custom");
    mask->dispatchEventWith("custom");
    EXPECT_EQ(calls, 0) << "the object and its mask have no listeners left";
    EXPECT_EQ(object->parent(), parent.get());
}

TEST(DisplayObjectLifetime, AnObjectDestroyedWhileRegisteredForEnterFrameIsSkipped) {
    CurrentEngine env;
    int frames = 0;
    {
        // A stage of a second engine: the registration goes to the current engine's stage, and the
        // object dies with its own stage without ever leaving it.
        vovuvuzo::Vovuvuzo other({0, 0, 50, 50});
        const auto object = leaf("object");
        other.stage()->addChild(object);
        object->addEventListener(Event::ENTER_FRAME, EventListener::of([&frames] { ++frames; }));
        // Registration went to the current engine's stage, so advancing that stage delivers the
        // frame.
        env.stage().advanceTime(0.1);
        EXPECT_EQ(frames, 1);
    }
    // The object was destroyed while still registered, so this advance must skip it, and the count
    // stays 1.
    env.stage().advanceTime(0.1);
    EXPECT_EQ(frames, 1);
}

}  // namespace displayobjecttest
