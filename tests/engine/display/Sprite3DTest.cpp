/*
 * Tests for Sprite3D covering when it still acts as a flat sprite, its 3D transformation matrix,
 * property rules, marking of its descendants as 3D, and hit testing through the stage's camera.
 * The 3D matrix is checked against placeInSpaceByHand, which applies pivot, scale, the three
 * rotations and position one step at a time. Renders are recorded by RecordingSupport and filtered
 * to the relevant calls. CurrentEngine supplies a stage where a camera is needed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "engine/display/Sprite.h"
#include "engine/display/Sprite3D.h"
#include "platform/geom/Vector3D.h"
#include "platform/util/Error.h"
#include "support/DisplayTestSupport.h"

namespace sprite3dtest {

using namespace displaytest;
using platform::Matrix;
using platform::Point;
using platform::Rectangle;
using platform::Vector3D;
using vovuvuzo::DisplayObject;
using vovuvuzo::Sprite;
using vovuvuzo::Sprite3D;

namespace {

// Gives each Sprite3D a name, so recorded render logs can identify it.
std::shared_ptr<Sprite3D> sprite3D(const std::string& name) {
    auto object = std::make_shared<Sprite3D>();
    object->setName(name);
    return object;
}

// The placement applied by hand: -pivot, scale, about x (y toward z), about y (z toward x), about z
// (x toward y), +position.
Vector3D placeInSpaceByHand(const Sprite3D& s, Vector3D p) {
    // The pivot is subtracted before scaling, so the pivot is in unscaled local units.
    double x = (p.x - s.pivotX()) * s.scaleX();
    double y = (p.y - s.pivotY()) * s.scaleY();
    double z = (p.z - s.pivotZ()) * s.scaleZ();
    const double y1 = y * std::cos(s.rotationX()) - z * std::sin(s.rotationX());
    const double z1 = y * std::sin(s.rotationX()) + z * std::cos(s.rotationX());
    // This uses z1, the depth after the x tilt, so the rotations compose in the order x, then y,
    // then z.
    const double x2 = x * std::cos(s.rotationY()) + z1 * std::sin(s.rotationY());
    const double z2 = -x * std::sin(s.rotationY()) + z1 * std::cos(s.rotationY());
    // y1 is used here because the y tilt does not change y.
    const double x3 = x2 * std::cos(s.rotation()) - y1 * std::sin(s.rotation());
    const double y3 = x2 * std::sin(s.rotation()) + y1 * std::cos(s.rotation());
    // Position is added last, after every rotation.
    return {x3 + s.x(), y3 + s.y(), z2 + s.z()};
}

}  // namespace

TEST(Sprite3DSwitch, FlatUntilZPivotZOrTheTiltsLeaveTheThreshold) {
    struct Case {
        const char* name;
        std::function<void(Sprite3D&)> change;
        bool is2D;
    };
    const Case cases[] = {
        {"new sprite", [](Sprite3D&) {}, true},
        {"z 0.000009", [](Sprite3D& s) { s.setZ(0.000009); }, true},
        {"z 0.00001", [](Sprite3D& s) { s.setZ(0.00001); }, false},
        {"pivotZ -0.00001", [](Sprite3D& s) { s.setPivotZ(-0.00001); }, false},
        {"rotationX 0.1", [](Sprite3D& s) { s.setRotationX(0.1); }, false},
        {"rotationY -0.1", [](Sprite3D& s) { s.setRotationY(-0.1); }, false},
        {"scaleZ alone", [](Sprite3D& s) { s.setScaleZ(5); }, true},
        {"rotation about z", [](Sprite3D& s) { s.setRotationZ(1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto flat = sprite("flat");
        const auto s = sprite3D("s");
        flat->addChild(leaf("inFlat"));
        s->addChild(leaf("inS"));
        // Both objects get identical 2D settings, so while the Sprite3D is flat its 2D matrix must
        // equal that of a plain Sprite.
        for (DisplayObject* object : {static_cast<DisplayObject*>(flat.get()), static_cast<DisplayObject*>(s.get())}) {
            object->setX(10);
            object->setY(-4);
            object->setScaleX(2);
            object->setPivotY(3);
            object->setRotation(0.6);
        }
        c.change(*s);
        // setRotationZ changes rotation(), so the flat sprite copies it to stay comparable.
        flat->setRotation(s->rotation());
        if (c.is2D) {
            expectNear(s->transformationMatrix(), flat->transformationMatrix());
        } else {
            // Once out of the plane, the 2D matrix is the identity.
            EXPECT_EQ(s->transformationMatrix(), Matrix()) << "a sprite out of the plane leaves its placement to 3D";
        }
        RecordingSupport support;
        s->render(support, 1.0);
        const Log expected3D{"finishQuadBatch", "pushMatrix3D", "transform3D s", "draw inS alpha=1 blend=normal",
                             "finishQuadBatch", "popMatrix3D"};
        const Log expected2D{"draw inS alpha=1 blend=normal"};
        // In 3D, the child's draw is wrapped by pushMatrix3D, a transform, and popMatrix3D, with a
        // batch finish on each side of it. In 2D, only the draw appears.
        EXPECT_EQ(support.only({"finishQuadBatch", "pushMatrix3D", "transform3D", "draw", "popMatrix3D"}),
                  c.is2D ? expected2D : expected3D);
    }
}

// A quarter turn about y sends the unit z vector to the unit x vector.
TEST(Sprite3DMatrix, PlacesPointsByPivotScaleTiltsAndPosition) {
    const auto s = sprite3D("s");
    s->setRotationY(std::numbers::pi / 2);
    const Vector3D turned = s->transformationMatrix3D().transformVector({0, 0, 1});
    EXPECT_NEAR(turned.x, 1, 1e-12) << "about y, z turns toward x";
    EXPECT_NEAR(turned.z, 0, 1e-12);

    s->setX(5);
    s->setY(-2);
    s->setZ(30);
    s->setPivotX(1);
    s->setPivotY(2);
    s->setPivotZ(-3);
    s->setScaleX(2);
    s->setScaleY(0.5);
    s->setScaleZ(3);
    s->setRotationX(0.4);
    s->setRotationY(-0.7);
    s->setRotationZ(1.1);
    // The origin tests pivot and position alone, the two axis points test each column, and
    // (2,-3,4) tests them mixed.
    for (const Vector3D p : {Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(2, -3, 4)}) {
        const Vector3D actual = s->transformationMatrix3D().transformVector(p);
        const Vector3D expected = placeInSpaceByHand(*s, p);
        EXPECT_NEAR(actual.x, expected.x, 1e-9);
        EXPECT_NEAR(actual.y, expected.y, 1e-9);
        EXPECT_NEAR(actual.z, expected.z, 1e-9);
    }

    const auto squashed = sprite3D("squashed");
    squashed->setScaleX(0);
    // With no rotation, rawData[0] holds the x scale. A requested 0 is stored as 1e-5.
    EXPECT_EQ(squashed->transformationMatrix3D().rawData[0], 0.00001) << "a scale of 0 becomes 1e-5";
}

TEST(Sprite3DProperties, TiltsAreNormalisedSkewIsRefusedAndANewMatrixResetsTheDepth) {
    const auto s = sprite3D("s");
    // 3π/2 is reported as -π/2, so tilts are wrapped into a range around zero.
    s->setRotationX(3 * std::numbers::pi / 2);
    EXPECT_NEAR(s->rotationX(), -std::numbers::pi / 2, 1e-12);
    for (const bool skewX : {true, false}) {
        // Both skew setters throw platform::Error, and skewX stays 0 afterwards.
        try {
            skewX ? s->setSkewX(0.1) : s->setSkewY(0.1);
            ADD_FAILURE() << "skewing is refused";
        } catch (const platform::Error& error) {
            EXPECT_STREQ(error.what(), "3D objects do not support skewing");
        }
    }
    EXPECT_EQ(s->skewX(), 0);

    s->setZ(5);
    s->setPivotZ(2);
    s->setRotationY(0.3);
    s->setScaleZ(4);
    // Assigning a 2D matrix clears z, pivotZ and both tilts, keeps scaleZ, and is read back
    // unchanged.
    s->setTransformationMatrix(Matrix(1, 0, 0, 1, 7, 8));
    EXPECT_EQ(s->z(), 0);
    EXPECT_EQ(s->pivotZ(), 0);
    EXPECT_EQ(s->rotationX(), 0);
    EXPECT_EQ(s->rotationY(), 0);
    EXPECT_EQ(s->scaleZ(), 4) << "scaleZ is kept";
    EXPECT_EQ(s->transformationMatrix(), Matrix(1, 0, 0, 1, 7, 8));

    double value = 0;
    // setNumber and getNumber reach the x tilt by name, and both return true for it.
    EXPECT_TRUE(s->setNumber("rotationX", 0.25));
    EXPECT_TRUE(s->getNumber("rotationX", value));
    EXPECT_EQ(value, 0.25);
}

// Adding to the sprite's subtree marks objects as 3D, including existing descendants of an added
// container. Leaving the subtree unmarks them. A Sprite3D stays 3D wherever it is placed.
TEST(Sprite3DMarking, ObjectsBelowTheSpriteAreMarked3DWhileTheyStayThere) {
    const auto s = sprite3D("s");
    const auto holder = sprite("holder");
    const auto item = leaf("item");
    const auto nested = sprite3D("nested");
    s->addChild(holder);
    EXPECT_TRUE(s->is3D());
    EXPECT_TRUE(holder->is3D());
    holder->addChild(item);
    EXPECT_TRUE(item->is3D()) << "an object added below a child of the sprite is marked";
    holder->removeChild(item);
    EXPECT_FALSE(item->is3D()) << "an object leaving the subtree is unmarked";

    const auto subtree = sprite("subtree");
    const auto deep = leaf("deep");
    subtree->addChild(deep);
    s->addChild(subtree);
    EXPECT_TRUE(deep->is3D()) << "an added container brings its existing subtree";
    s->removeChild(subtree);
    EXPECT_FALSE(deep->is3D());

    holder->addChild(nested);
    holder->removeChild(nested);
    EXPECT_TRUE(nested->is3D()) << "a nested 3D sprite stays 3D";
}

// The sprite is on the stage so the camera can project its tilted child. The hit test follows the
// projected shape, not the flat one.
TEST(Sprite3DHitTest, TiltedSpritesAreHitWhereTheCameraSeesTheirChildren) {
    CurrentEngine env;
    const auto s = sprite3D("s");
    const auto item = leaf("item", {0, 0, 100, 20});
    env.stage().addChild(s);
    s->addChild(item);
    s->setX(187.5);
    s->setY(333.5);
    s->setRotationY(1.2);

    const Point onItem(20, 5);
    const Point global = item->localToGlobal(onItem);
    // Converting a point to global coordinates and back returns it within 1e-6.
    expectNear(item->globalToLocal(global), onItem, 1e-6);
    EXPECT_EQ(env.stage().hitTest(global), item.get()) << "the point the camera sees on the item hits it";
    // This point is on the stage but outside the item's projection, so the stage itself is hit.
    EXPECT_EQ(env.stage().hitTest({187.5 + 90, 338.5}), &env.stage())
        << "the tilted item is narrower on screen than its width";

    env.stage().removeChild(s);
    // Off the stage, hit tests return null and 3D coordinate conversions throw
    // IllegalOperationError.
    EXPECT_EQ(s->hitTest({1, 1}), nullptr) << "without a stage there is no camera: nothing is hit";
    try {
        item->localToGlobal(onItem);
        ADD_FAILURE() << "3D conversions need a stage";
    } catch (const platform::IllegalOperationError& error) {
        EXPECT_STREQ(error.what(), "Object not connected to stage");
    }
}

}  // namespace sprite3dtest
