/*
 * Tests RenderSupport on its own, with no GPU context. It covers the 2D and 3D projection
 * matrices, the 2D and 3D matrix stacks and how the MVP matrix is built from them, and the blend
 * mode, draw count and reset of each frame. It also covers how pushed clip rectangles intersect,
 * which calls need a context, and the strings built for texture lookup flags. Each test builds its
 * own RenderSupport, so no state is shared between tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/display/Sprite3D.h"
#include "engine/errors/MissingContextError.h"
#include "engine/render/RenderSupport.h"
#include "engine/utils/MatrixUtil.h"
#include "platform/geom/Matrix3D.h"
#include "platform/geom/Vector3D.h"
#include "support/DisplayTestSupport.h"

namespace rendersupporttest {

using namespace displaytest;
using platform::Matrix;
using platform::Matrix3D;
using platform::Point;
using platform::Rectangle;
using platform::Vector3D;
using vovuvuzo::RenderSupport;

namespace {

// Clip-space x and y of the point after the perspective division.
Point project(const Matrix3D& matrix, double x, double y) {
    // Points lie on the z = 0 stage plane.
    const Vector3D clip = matrix.transformVector({x, y, 0});
    // Perspective division: dividing by w turns clip coordinates into normalized device
    // coordinates.
    return {clip.x / clip.w, clip.y / clip.w};
}

}  // namespace

TEST(RenderSupportProjection, BothProjectionsAgreeOnTheStagePlane) {
    struct Case {
        const char* name;
        Rectangle area;
        double stageWidth, stageHeight;
        bool customCamera;
        Vector3D camera;
    };
    const Case cases[] = {
        {"default", {0, 0, 400, 300}, 0, 0, false, {}},
        {"stage scaled into the area", {0, 0, 750, 1334}, 375, 667, false, {}},
        {"shifted area", {20, -10, 300, 200}, 300, 200, false, {}},
        {"camera off centre", {0, 0, 375, 667}, 375, 667, true, {197.5, 313.5, -343.2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderSupport support;
        support.setProjectionMatrix(c.area.x, c.area.y, c.area.width, c.area.height, c.stageWidth, c.stageHeight,
                                    c.customCamera ? &c.camera : nullptr);
        // The top-left corner of the area maps to (-1, 1) and the bottom-right corner to (1, -1),
        // so y is flipped.
        expectNear(support.projectionMatrix().transformPoint({c.area.left(), c.area.top()}), Point(-1, 1));
        expectNear(support.projectionMatrix().transformPoint({c.area.right(), c.area.bottom()}), Point(1, -1));
        // On the stage plane, the 3D projection after division must equal the 2D projection, even
        // with a camera off centre.
        for (const Point p : {Point(0, 0), Point(123, 45), Point(c.area.right(), c.area.bottom())}) {
            expectNear(project(support.projectionMatrix3D(), p.x, p.y), support.projectionMatrix().transformPoint(p),
                       1e-9);
        }
    }
}

TEST(RenderSupportMatrices, StacksRestoreAndRefuseUnmatchedPops) {
    RenderSupport support;
    support.translateMatrix(5, 6);
    support.pushMatrix();
    support.scaleMatrix(2, 2);
    support.pushMatrix();
    support.rotateMatrix(1);
    support.popMatrix();
    // scaleMatrix acts before the earlier translation, so the offset stays (5, 6) unscaled; this
    // pop drops only the rotation.
    EXPECT_EQ(support.modelViewMatrix(), Matrix(2, 0, 0, 2, 5, 6));
    support.popMatrix();
    EXPECT_EQ(support.modelViewMatrix(), Matrix(1, 0, 0, 1, 5, 6));
    // Two pushes allow two pops; the third finds the stack empty.
    EXPECT_THROW(support.popMatrix(), std::logic_error);
    EXPECT_EQ(support.modelViewMatrix(), Matrix(1, 0, 0, 1, 5, 6)) << "a refused pop changes nothing";
    EXPECT_THROW(support.popMatrix3D(), std::logic_error);
    EXPECT_NO_THROW(support.popMask()) << "a pop without a mask does nothing";
    EXPECT_EQ(support.numMasks(), 0u);

    // Expected MVP: the model-view matrix followed by the projection.
    Matrix expectedMvp = support.modelViewMatrix();
    expectedMvp.concat(support.projectionMatrix());
    EXPECT_EQ(support.mvpMatrix(), expectedMvp);
    EXPECT_EQ(support.mvpMatrix3D(), vovuvuzo::MatrixUtil::convertTo3D(expectedMvp)) << "outside 3D objects";
}

TEST(RenderSupportMatrices, Inside3DObjectsTheMvpIncludesProjection3DModelViewAnd2DModelView) {
    RenderSupport support;
    const auto tilted = std::make_shared<vovuvuzo::Sprite3D>();
    tilted->setZ(100);
    tilted->setRotationX(0.5);
    support.translateMatrix(30, 40);
    support.pushMatrix3D();
    support.transformMatrix3D(*tilted);
    // transformMatrix3D resets the 2D model-view to identity, so 2D steps below the sprite start
    // again from identity.
    EXPECT_EQ(support.modelViewMatrix(), Matrix()) << "2D transformations start again below a 3D object";
    support.translateMatrix(7, 8);

    for (const Point p : {Point(0, 0), Point(10, -5)}) {
        // The expected value follows the chain by hand: (7, 8) from the 2D matrix below the
        // sprite, then the sprite's 3D transform, then (30, 40) from the 2D matrix in force before
        // pushMatrix3D, then the 3D projection.
        const Vector3D below = {p.x + 7, p.y + 8, 0};
        const Vector3D inSprite = tilted->transformationMatrix3D().transformVector(below);
        const Vector3D onStage = {inSprite.x + 30, inSprite.y + 40, inSprite.z};
        const Vector3D expected = support.projectionMatrix3D().transformVector(onStage);
        const Vector3D actual = support.mvpMatrix3D().transformVector({p.x, p.y, 0});
        EXPECT_NEAR(actual.x, expected.x, 1e-9);
        EXPECT_NEAR(actual.y, expected.y, 1e-9);
        EXPECT_NEAR(actual.w, expected.w, 1e-9);
    }
    // Balances pushMatrix3D.
    support.popMatrix3D();
}

TEST(RenderSupportState, BlendModeDrawCountAndFrameReset) {
    RenderSupport support;
    EXPECT_EQ(support.blendMode(), "normal");
    support.setBlendMode("add");
    support.setBlendMode("auto");
    EXPECT_EQ(support.blendMode(), "add") << "\"auto\" keeps the mode in force";
    // raiseDrawCount adds to the count directly; finishing an empty batch adds nothing, so the
    // count stays 3.
    support.raiseDrawCount(3);
    support.finishQuadBatch();
    EXPECT_EQ(support.drawCount(), 3) << "finishing an empty batch draws nothing";
    support.pushMask(leaf("mask"));
    support.pushMatrix();
    support.translateMatrix(1, 1);
    // nextFrame resets the blend mode, the draw count, the masks, the model-view matrix and the
    // matrix stack.
    support.nextFrame();
    EXPECT_EQ(support.blendMode(), "normal");
    EXPECT_EQ(support.drawCount(), 0);
    EXPECT_EQ(support.numMasks(), 0u);
    EXPECT_EQ(support.modelViewMatrix(), Matrix());
    EXPECT_THROW(support.popMatrix(), std::logic_error) << "the frame starts with empty stacks";
}

TEST(RenderSupportClipping, PushedClipRectanglesIntersectWithTheEnclosingOne) {
    RenderSupport support;
    expectNear(support.pushClipRect({0, 0, 100, 100}), Rectangle(0, 0, 100, 100));
    // {50,60,100,100} cut by {0,0,100,100} gives x 50..100 and y 60..100, that is {50,60,50,40}.
    expectNear(support.pushClipRect({50, 60, 100, 100}), Rectangle(50, 60, 50, 40));
    // A rectangle with no overlap is still pushed, so three entries are on the stack.
    EXPECT_TRUE(support.pushClipRect({500, 500, 10, 10}).isEmpty()) << "no overlap with the enclosing rectangle";
    EXPECT_EQ(support.clipRectStackSize(), 3u);
    support.popClipRect();
    support.popClipRect();
    support.popClipRect();
    support.popClipRect();
    EXPECT_EQ(support.clipRectStackSize(), 0u) << "a pop on an empty stack does nothing";
}

TEST(RenderSupportContext, OperationsThatNeedAGpuContextRaiseMissingContextError) {
    RenderSupport support;
    EXPECT_THROW(support.setRenderTarget(nullptr), vovuvuzo::MissingContextError);
    // assembleAgal is static, yet it still needs a context.
    EXPECT_THROW(RenderSupport::assembleAgal("m44 op, va0, vc0", "mov oc, v0"), vovuvuzo::MissingContextError);
    EXPECT_NO_THROW(support.clear(0xFF0000, 1.0)) << "clearing without a context does nothing";
    // An unknown blend mode is refused even without a context.
    EXPECT_THROW(RenderSupport::setBlendFactors(true, "unknown"), platform::ArgumentError);
}

TEST(RenderSupportTextures, LookupFlags) {
    struct Case {
        const char* format;
        bool mipMapping;
        bool repeat;
        const char* smoothing;
        const char* expected;
    };
    // From the table: "compressedAlpha" adds dxt5 and "compressed" adds dxt1, while "bgra" adds no
    // format token; smoothing "none" gives nearest and the others give linear; without mipmapping
    // the result is mipnone, "trilinear" gives miplinear, and the other smoothing values give
    // mipnearest.
    const Case cases[] = {
        {"bgra", true, false, "bilinear", "<2d,clamp,linear,mipnearest>"},
        {"compressedAlpha", false, true, "none", "<2d,repeat,dxt5,nearest,mipnone>"},
        {"compressed", true, false, "trilinear", "<2d,clamp,dxt1,linear,miplinear>"},
        {"bgra", true, false, "none", "<2d,clamp,nearest,mipnearest>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RenderSupport::getTextureLookupFlags(c.format, c.mipMapping, c.repeat, c.smoothing), c.expected);
    }
}

}  // namespace rendersupporttest
