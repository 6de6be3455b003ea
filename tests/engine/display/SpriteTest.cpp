/*
 * Tests for Sprite's clip rectangle and its flattening. The clip rectangle is checked for bounds
 * in other spaces, hit tests, copy-in/live-out semantics, and pushing and popping around rendered
 * children. Flattening is checked for compiled batches, events, what compiling warns about or
 * refuses, and unflatten returning to a walk over the children. Most checks go through recorded
 * render logs from RecordingSupport. The flatten test also reads draw calls from a
 * RecordingContext3D.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/display/Sprite3D.h"
#include "engine/events/Event.h"
#include "platform/util/Error.h"
#include "support/DisplayTestSupport.h"
#include "platform/gpu/RecordingContext3D.h"
#include "support/TestEngine.h"
#include "support/TraceCapture.h"

namespace spritetest {

using namespace displaytest;
using platform::Point;
using platform::Rectangle;
using vovuvuzo::DisplayObject;
using vovuvuzo::Event;
using vovuvuzo::EventListener;
using vovuvuzo::Sprite;

// Without a clip rectangle, getClipRect returns nullopt instead of an empty rectangle.
TEST(SpriteClipRect, ClipRectBoundsInAnotherSpace) {
    const auto parent = sprite("parent");
    const auto clipped = sprite("clipped");
    parent->addChild(clipped);
    EXPECT_EQ(clipped->getClipRect(parent.get()), std::nullopt) << "no clip rectangle, no bounds";
    const Rectangle clip(0, 0, 10, 10);
    clipped->setClipRect(&clip);
    clipped->setRotation(std::numbers::pi / 4);
    // Turning the 10x10 square by π/4 puts its corners at x = -half and +half, and y = 0 to
    // 2*half, where half = 10/√2 ≈ 7.07.
    const double half = 10 / std::sqrt(2.0);
    expectNear(*clipped->getClipRect(parent.get()), Rectangle(-half, 0, 2 * half, 2 * half));
}

TEST(SpriteClipRect, HitTestsMissOutsideTheClipRectangle) {
    const auto clipped = sprite("clipped");
    clipped->addChild(leaf("child", {0, 0, 100, 100}));
    const Rectangle clip(0, 0, 10, 10);
    clipped->setClipRect(&clip);
    // The child covers both points, so only the clip rectangle decides. The right edge x=10 is
    // excluded and 9.9 is inside.
    EXPECT_EQ(nameOf(clipped->hitTest({10, 5})), "null") << "the right edge of the clip rectangle is outside";
    EXPECT_EQ(nameOf(clipped->hitTest({9.9, 5})), "child");
}

// The children span 0..100 in both axes. Clipping to (50,50,100,100) leaves (50,50,50,50), and a
// disjoint clip gives an all-zero rectangle.
TEST(SpriteClipRect, BoundsAreCutToTheClipRectangle) {
    struct Case {
        const char* name;
        Rectangle clip;
        Rectangle bounds;
    };
    const Case cases[] = {
        {"overlapping clip", {50, 50, 100, 100}, {50, 50, 50, 50}},
        {"disjoint clip", {200, 200, 10, 10}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clipped = sprite("clipped");
        clipped->addChild(leaf("a", {0, 0, 60, 100}));
        clipped->addChild(leaf("b", {40, 0, 60, 100}));
        clipped->setClipRect(&c.clip);
        Rectangle result;
        expectNear(clipped->getBounds(clipped.get(), result), c.bounds);
    }
}

// setClipRect copies the caller's rectangle. clipRect() returns the sprite's own stored rectangle,
// and changes made through it affect hit tests at once.
TEST(SpriteClipRect, AssignmentCopiesAndTheReadRectangleIsLive) {
    const auto clipped = sprite("clipped");
    clipped->addChild(leaf("child", {0, 0, 100, 100}));
    Rectangle mine(0, 0, 10, 10);
    clipped->setClipRect(&mine);
    mine.width = 100;
    EXPECT_EQ(*clipped->clipRect(), Rectangle(0, 0, 10, 10)) << "the caller's rectangle is not kept";
    const Rectangle* kept = clipped->clipRect();
    // Widening to 50 makes x=40 fall inside the clip, so the child is hit.
    clipped->clipRect()->width = 50;
    EXPECT_EQ(nameOf(clipped->hitTest({40, 5})), "child") << "the rectangle read from clipRect is the sprite's own";
    clipped->setClipRect(&mine);
    // Setting again reuses the same storage instead of allocating, so earlier pointers see the new
    // value.
    EXPECT_EQ(clipped->clipRect(), kept) << "a new value is copied into the existing rectangle";
    clipped->setClipRect(nullptr);
    EXPECT_EQ(clipped->clipRect(), nullptr);
}

// The clip is converted to stage coordinates (offset 20,30) before being pushed. The stack is
// popped back to empty after the children.
TEST(SpriteRender, AClipRectangleIsPushedInStageCoordinatesAroundTheChildren) {
    CurrentEngine env;
    const auto clipped = sprite("clipped");
    clipped->addChild(leaf("child"));
    env.stage().addChild(clipped);
    clipped->setX(20);
    clipped->setY(30);
    const Rectangle clip(0, 0, 10, 10);
    clipped->setClipRect(&clip);
    RecordingSupport support;
    env.stage().render(support, 1.0);
    EXPECT_EQ(support.only({"pushClipRect", "popClipRect", "draw"}),
              (Log{"pushClipRect 20,30,10,10", "draw child alpha=1 blend=normal", "popClipRect"}));
    EXPECT_EQ(support.clipRectStackSize(), 0u);
}

// The sprite's clip (100,100,10,10) does not overlap the active 0..50 clip. The child is never
// rendered, and the stack keeps only the outer entry.
TEST(SpriteRender, AClipRectangleOutsideTheClipInForceDrawsNothing) {
    CurrentEngine env;
    const auto clipped = sprite("clipped");
    const auto child = leaf("child");
    clipped->addChild(child);
    env.stage().addChild(clipped);
    const Rectangle clip(100, 100, 10, 10);
    clipped->setClipRect(&clip);
    RecordingSupport support;
    support.pushClipRect({0, 0, 50, 50});
    clipped->render(support, 1.0);
    EXPECT_EQ(child->renderCount, 0);
    EXPECT_EQ(support.clipRectStackSize(), 1u) << "the clip stack is left as it was";
}

// Two quads with different blend modes compile into two batches. The event listener records that
// flatten() dispatches "flatten" to descendants at once.
TEST(SpriteFlatten, FlattenedSpritesDrawTheirCompiledBatchesInsteadOfTheChildren) {
    testsupport::TestEngine engine;
    auto& context = static_cast<platform::RecordingContext3D&>(engine.context());
    const auto flattened = sprite("flattened");
    const auto child = std::make_shared<vovuvuzo::Quad>(10, 10, 0xFF0000);
    const auto inner = sprite("inner");
    inner->addChild(std::make_shared<vovuvuzo::Quad>(10, 10, 0x00FF00));
    inner->setBlendMode("add");
    flattened->addChild(child);
    flattened->addChild(inner);
    Log heard;
    inner->addEventListener(Event::FLATTEN, logEvents(heard));
    EXPECT_FALSE(flattened->isFlattened());

    flattened->flatten();
    EXPECT_TRUE(flattened->isFlattened()) << "flattened as soon as it is requested";
    EXPECT_EQ(heard, Log{"flatten inner(inner)"}) << "\"flatten\" reaches the subtree at once";

    RecordingSupport support;
    flattened->render(support, 1.0);
    // The first render flushes pending quads, compiles (the applyClipRect and finish entries),
    // then issues two draws.
    EXPECT_EQ(support.log,
              (Log{"finishQuadBatch", "applyClipRect", "finishQuadBatch", "finishQuadBatch", "raiseDrawCount 2"}))
        << "what was batched drawn before the compile, compiled once, then one draw call per batch";
    EXPECT_EQ(support.drawCount(), 2);
    EXPECT_EQ(context.drawCount(), 2);
    child->setX(50);
    support.log.clear();
    flattened->render(support, 1.0);
    // Later renders draw the stored batches without recompiling, so moving a child has no effect
    // until flatten() runs again.
    EXPECT_EQ(support.log, (Log{"finishQuadBatch", "raiseDrawCount 2"})) << "no recompile until flattened again";
    EXPECT_EQ(context.drawCount(), 4);
    // draws()[2] is the first draw of the second render. Its first vertex x is still 0.
    const auto& firstBatchDraw = context.draws()[2];
    const auto positions = platform::RecordingContext3D::vertexData(*firstBatchDraw.state.vertexBuffers[0].buffer);
    EXPECT_EQ(positions[0], 0.0f) << "a moved child stays where it was compiled";

    flattened->unflatten();
    EXPECT_FALSE(flattened->isFlattened());
    support.log.clear();
    flattened->render(support, 1.0);
    // The last batch is finished by hand so the blend entries can be read. The "add" entry shows
    // the children are walked again.
    support.finishQuadBatch();
    EXPECT_EQ(support.only({"blend"}), (Log{"blend add", "blend normal"}))
        << "an unflattened sprite walks its children";
}

// During compiling, a child's mask or clip rectangle is skipped with a trace message, while a
// nested Sprite3D makes the render throw.
TEST(SpriteFlatten, CompilingReportsWhatItCannotFlatten) {
    const auto flattened = sprite("flattened");
    const auto masked = sprite("masked");
    const auto clippedChild = sprite("clippedChild");
    flattened->addChild(masked);
    flattened->addChild(clippedChild);
    masked->setMask(leaf("mask"));
    const Rectangle clip(0, 0, 1, 1);
    clippedChild->setClipRect(&clip);
    flattened->flatten();
    RecordingSupport support;
    {
        testsupport::TraceCapture traces;
        flattened->render(support, 1.0);
        EXPECT_TRUE(traces.contains("[Vovuvuzo] Masks are ignored on children of a flattened sprite."));
        EXPECT_TRUE(traces.contains("[Vovuvuzo] ClipRects are ignored on children of a flattened sprite."));
    }

    const auto holder = sprite("holder");
    holder->addChild(std::make_shared<vovuvuzo::Sprite3D>());
    // flatten() itself succeeds. The refusal comes when render compiles the subtree.
    holder->flatten();
    try {
        holder->render(support, 1.0);
        ADD_FAILURE() << "a 3D sprite cannot be flattened";
    } catch (const platform::IllegalOperationError& error) {
        EXPECT_STREQ(error.what(), "Sprite3D objects cannot be flattened");
    }
}

}  // namespace spritetest
