/*
 * Checks the GPU state that RenderSupport writes into a recording context: scissor rectangles in
 * target pixels, stencil settings of mask draws, mask counts kept per render target, and what
 * happens when there is no context. Each fixture test gets a TestEngine whose context records
 * state and draw calls, and a RenderSupport that writes into it. A test first calls RenderSupport
 * and then reads back either the context's current state or its list of recorded draws. The final
 * test has no fixture, so it runs with no engine and no context.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Quad.h"
#include "engine/errors/MissingContextError.h"
#include "engine/render/RenderSupport.h"
#include "engine/textures/Texture.h"
#include "platform/gpu/RecordingContext3D.h"
#include "support/DisplayTestSupport.h"
#include "support/TestEngine.h"

using displaytest::expectNear;
using platform::Rectangle;
using platform::StencilAction;
using vovuvuzo::RenderSupport;

namespace {

// A 400 x 300 stage drawn 1:1 into a 400 x 300 back buffer of a recording context.
class RenderSupportTargetTest : public ::testing::Test {
protected:
    // The downcast relies on the test engine's context being a RecordingContext3D; the tests need
    // its recorded state and draws.
    platform::RecordingContext3D& context() {
        return static_cast<platform::RecordingContext3D&>(engine.context());
    }
    // An empty optional means scissoring is off.
    const std::optional<Rectangle>& scissor() { return context().state().scissor; }

    testsupport::TestEngine engine;
    // Declared after engine, so it is constructed after the engine and destroyed before it.
    RenderSupport support;
};

TEST_F(RenderSupportTargetTest, TheScissorIsTheClipInForceInPixelsOfTheTarget) {
    struct Case {
        const char* name;
        Rectangle projected;  // the stage area mapped onto the target
        int textureSide;      // 0: the back buffer; else a square texture target
        // Pushed in order; each one is intersected with the clip already in force.
        std::vector<Rectangle> pushed;
        // The scissor expected after all pushes, in pixels of the target.
        Rectangle expected;
    };
    // Worked cases: with a 200 x 150 projection on the 400 x 300 buffer each point is 2 pixels, so
    // {10,10,20,20} becomes {20,20,40,40}; with 256 points on a 128-pixel texture, {32,64,64,32}
    // halves to {16,32,32,16}; an empty intersection or a sub-pixel width gives a 1 x 1 scissor at
    // the origin.
    const Case cases[] = {
        {"one rectangle", {0, 0, 400, 300}, 0, {{10, 20, 30, 40}}, {10, 20, 30, 40}},
        {"nested: the intersection", {0, 0, 400, 300}, 0, {{0, 0, 100, 100}, {50, 60, 100, 100}}, {50, 60, 50, 40}},
        {"disjoint: one pixel at the origin", {0, 0, 400, 300}, 0, {{0, 0, 20, 20}, {40, 40, 10, 10}}, {0, 0, 1, 1}},
        {"narrower than a pixel", {0, 0, 400, 300}, 0, {{10, 10, 0.5, 20}}, {0, 0, 1, 1}},
        {"partly off the back buffer: cut", {0, 0, 400, 300}, 0, {{-10, -20, 50, 50}}, {0, 0, 40, 30}},
        {"a 200 x 150 stage scaled onto the back buffer", {0, 0, 200, 150}, 0, {{10, 10, 20, 20}}, {20, 20, 40, 40}},
        {"a texture target: its own pixel size", {0, 0, 128, 128}, 128, {{0, 0, 200, 200}}, {0, 0, 128, 128}},
        {"a texture target at half resolution", {0, 0, 256, 256}, 128, {{32, 64, 64, 32}}, {16, 32, 32, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own target, so a texture from the previous case is not carried over.
        support.setRenderTarget(c.textureSide ? vovuvuzo::Texture::empty(c.textureSide, c.textureSide, true, false,
                                                                          true, 1.0)
                                              : nullptr);
        support.setProjectionMatrix(c.projected.x, c.projected.y, c.projected.width, c.projected.height);
        for (const Rectangle& rectangle : c.pushed) support.pushClipRect(rectangle);
        // Asserted rather than expected, so the dereference on the next line never reads an empty
        // optional.
        ASSERT_TRUE(scissor().has_value());
        expectNear(*scissor(), c.expected);
        // One pop per push leaves the clip stack empty; otherwise later cases would intersect with
        // leftover rectangles.
        for (std::size_t i = 0; i < c.pushed.size(); ++i) support.popClipRect();
        EXPECT_FALSE(scissor().has_value()) << "scissoring ends with the last pop";
    }
}

TEST_F(RenderSupportTargetTest, PoppingAClipRectangleRestoresTheEnclosingScissor) {
    support.pushClipRect({0, 0, 100, 100});
    support.pushClipRect({50, 60, 100, 100});
    support.popClipRect();
    // The inner rectangle is gone, so the scissor returns to the outer one.
    expectNear(*scissor(), Rectangle(0, 0, 100, 100));
    support.setRenderTarget(vovuvuzo::Texture::empty(64, 64, true, false, true, 1.0));
    {
        SCOPED_TRACE("a new target recomputes the scissor for its size: 400 x 300 points onto 64 x 64 pixels");
        // The projection is still 400 x 300, so x scales by 64/400 = 0.16 and y by 64/300: 100 x
        // 100 points become 16 x 21.33 pixels.
        expectNear(*scissor(), Rectangle(0, 0, 16, 64 / 3.0), 1e-6);
    }
    support.setRenderTarget(nullptr);
    // The outer rectangle was the last one on the stack.
    support.popClipRect();
    EXPECT_FALSE(scissor().has_value());
}

TEST_F(RenderSupportTargetTest, AMaskRaisesTheStencilWhereItIsDrawnAndItsPopLowersItAgain) {
    const auto outer = std::make_shared<vovuvuzo::Quad>(10, 10);
    const auto inner = std::make_shared<vovuvuzo::Quad>(5, 5);
    support.pushMask(outer);
    support.pushMask(inner);
    support.popMask();
    support.popMask();

    struct Expected {
        StencilAction onPass;
        std::uint32_t referenceWhileDrawn;
    };
    // Trace: the outer push draws where stencil = 0 and raises it to 1; the inner push draws at 1
    // and raises it to 2; popping the inner mask draws at 2 and lowers it; popping the outer mask
    // draws at 1 and lowers it to 0.
    const Expected expected[] = {{StencilAction::IncrementSaturate, 0},
                                 {StencilAction::IncrementSaturate, 1},
                                 {StencilAction::DecrementSaturate, 2},
                                 {StencilAction::DecrementSaturate, 1}};
    const auto& draws = context().draws();
    ASSERT_EQ(draws.size(), 4u) << "each push and pop draws its mask once";
    for (std::size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE("mask draw " + std::to_string(i));
        const platform::Context3DState& state = draws[i].state;
        EXPECT_EQ(state.frontStencil.compare, platform::CompareMode::Equal);
        EXPECT_EQ(state.frontStencil.bothPass, expected[i].onPass);
        EXPECT_EQ(state.backStencil, state.frontStencil) << "both faces";
        EXPECT_EQ(state.stencilReference, expected[i].referenceWhileDrawn);
        const auto vertices = platform::RecordingContext3D::vertexData(*state.vertexBuffers[0].buffer);
        // At least 8 floats, so reading index 5 stays in range.
        ASSERT_GE(vertices.size(), 8u);
        EXPECT_LE(vertices[5], 0.001f) << "masks are drawn with parent alpha 0 (the vertex floor): no colour";
    }
    // After the last pop the reference is back at 0 and the stencil action is Keep, so later
    // ordinary draws do not change the stencil.
    EXPECT_EQ(context().state().stencilReference, 0u);
    EXPECT_EQ(context().state().frontStencil.bothPass, StencilAction::Keep) << "drawing leaves the stencil alone";
}

// Masks belong to the target they were drawn into: a texture selected under masks starts with a
// stencil reference of 0, and going back to an earlier target restores the masks it had.
TEST_F(RenderSupportTargetTest, TheStencilReferenceCountsOnlyTheMasksPushedOnTheCurrentTarget) {
    const auto outer = vovuvuzo::Texture::empty(64, 64, true, false, true, 1.0);
    const auto inner = vovuvuzo::Texture::empty(64, 64, true, false, true, 1.0);
    const auto sibling = vovuvuzo::Texture::empty(64, 64, true, false, true, 1.0);
    const auto mask = [] { return std::make_shared<vovuvuzo::Quad>(10, 10); };
    const auto expectReference = [this](std::uint32_t expected, const char* when) {
        EXPECT_EQ(context().state().stencilReference, expected) << when;
    };
    // Trace of the reference: two back-buffer masks give 2; on outer 0, then 1 after its push;
    // inner and sibling 0; outer again 1, then 0 after its pop; back buffer 2, then 1 after a pop.
    support.setRenderTarget(nullptr);
    support.pushMask(mask());
    support.pushMask(mask());
    support.setRenderTarget(outer);
    expectReference(0, "a texture selected under two back-buffer masks");
    support.pushMask(mask());
    expectReference(1, "a mask pushed on the texture");
    ASSERT_EQ(context().draws().back().state.stencilReference, 0u)
        << "the texture's mask is drawn where its stencil is 0";
    support.setRenderTarget(inner);
    expectReference(0, "a texture selected inside the first one");
    support.setRenderTarget(sibling);
    expectReference(0, "the next texture selected from there");
    support.setRenderTarget(outer);
    expectReference(1, "back on the first texture: its own mask");
    support.popMask();
    expectReference(0, "the texture's mask popped");
    support.setRenderTarget(nullptr);
    expectReference(2, "back on the back buffer: its two masks");
    support.popMask();
    expectReference(1, "a back-buffer mask popped");
    support.setRenderTarget(inner);
    // Inner has no masks of its own, so its reference stays 0 after this pop.
    support.popMask();
    expectReference(0, "a back-buffer mask popped while drawing into a texture");
    // nextFrame clears every mask list, so one push on the back buffer gives a reference of
    // exactly 1.
    support.nextFrame();
    support.setRenderTarget(nullptr);
    support.pushMask(mask());
    expectReference(1, "the next frame starts on the back buffer without masks");
}

TEST_F(RenderSupportTargetTest, PoppingWithoutAMaskDrawsNothing) {
    // Clearing first means only calls made by popMask itself are counted.
    context().clearCalls();
    support.popMask();
    EXPECT_TRUE(context().calls().empty());
    EXPECT_EQ(support.numMasks(), 0u);
}

// Without a fixture there is no engine, so RenderSupport has no context to use.
TEST(RenderSupportTargetWithoutContext, SettingATargetRaisesMissingContextErrorAndChangesNothing) {
    RenderSupport support;
    EXPECT_THROW(support.setRenderTarget(nullptr), vovuvuzo::MissingContextError);
    // The target stays null after the throw.
    EXPECT_EQ(support.renderTarget(), nullptr);
    support.pushMask(std::make_shared<vovuvuzo::Quad>(10, 10));
    // The mask is kept in the list but not drawn.
    EXPECT_EQ(support.numMasks(), 1u) << "without a context only the mask list changes";
    support.popMask();
    EXPECT_EQ(support.numMasks(), 0u);
}

}  // namespace
