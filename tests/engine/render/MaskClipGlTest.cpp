/*
 * Draws masked and clipped scenes on a headless GL context through GlScene and checks pixels read
 * back from it. Most tests build a sprite tree under the scene's root and call drawFrame. Others
 * run one drawFrame for setup, then drive the scene's render support by hand: they batch single
 * quads with batch and finish the batch themselves. This shows how clip rectangles, masks and
 * render targets interact with quads already batched. expectPixels compares named sample points
 * within the scene's tolerance.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Sprite.h"
#include "engine/textures/Texture.h"
#include "engine/render/GlSceneSupport.h"

namespace {

using glscene::at;
using glscene::near;
using platform::BitmapData;
using platform::Rectangle;
using vovuvuzo::Quad;
using vovuvuzo::Sprite;

constexpr std::uint32_t BLACK = 0xFF000000;
constexpr std::uint32_t RED = 0xFFFF0000;
constexpr std::uint32_t GREEN = 0xFF00FF00;
constexpr std::uint32_t BLUE = 0xFF0000FF;

// Quads take a 24-bit RGB colour, while the expected pixels carry an opaque alpha byte.
std::shared_ptr<Quad> quad(double x, double y, double width, double height, std::uint32_t color) {
    auto made = std::make_shared<Quad>(width, height, color);
    made->setX(x);
    made->setY(y);
    return made;
}

struct Probe {
    int x, y;
    std::uint32_t expected;
    const char* what;
};

// Each probe is checked with EXPECT, so one frame reports every failing point with its label.
void expectPixels(const BitmapData& frame, std::initializer_list<Probe> probes) {
    for (const Probe& probe : probes) {
        EXPECT_TRUE(near(at(frame, probe.x, probe.y), probe.expected))
            << probe.what << " at (" << probe.x << ", " << probe.y << ")";
    }
}

class MaskClipGlTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(testsupport::sharedGlDevice(), nullptr) << "no headless GL device"; }

    // Draws the quad under its own transformation straight into the support's batch.
    void batch(const Quad& drawn) {
        // The push and pop bracket the quad's transform, leaving the support's matrix unchanged
        // for the next call.
        scene.support.pushMatrix();
        scene.support.transformMatrix(drawn);
        scene.support.batchQuad(drawn, 1.0);
        scene.support.popMatrix();
    }

    glscene::GlScene scene;
};

TEST_F(MaskClipGlTest, NestedMasksShowOnlyTheirIntersectionAndPoppingTheInnerRestoresTheOuter) {
    const auto outer = std::make_shared<Sprite>();
    outer->setMask(quad(0, 0, 40, 64, 0xFFFFFF));
    const auto inner = std::make_shared<Sprite>();
    inner->setMask(quad(24, 0, 40, 64, 0xFFFFFF));
    inner->addChild(quad(0, 0, 64, 32, 0xFF0000));
    outer->addChild(inner);
    outer->addChild(quad(0, 32, 64, 32, 0x0000FF));
    scene.root().addChild(outer);

    scene.drawFrame();
    // Red is visible only where x lies in both 0..40 and 24..64, that is 24..40. The blue quad,
    // added after the inner sprite, is limited by the outer mask alone.
    expectPixels(scene.readBack(), {{10, 10, BLACK, "inside the outer mask only"},
                                    {30, 10, RED, "inside both masks"},
                                    {50, 10, BLACK, "inside the inner mask only"},
                                    {10, 40, BLUE, "after the inner pop, inside the outer mask"},
                                    {30, 40, BLUE, "after the inner pop, inside both"},
                                    {50, 40, BLACK, "after the inner pop, outside the outer mask"}});
    // Every mask pushed during the frame has been popped by its end.
    EXPECT_EQ(scene.support.numMasks(), 0u);
}

// The play band: a layer masked by a white quad of the band, its obstacles moving every frame.
TEST_F(MaskClipGlTest, AMaskedLayerWithMovingChildrenStaysInsideItsMaskEveryFrame) {
    constexpr int BAND_TOP = 16;
    constexpr int BAND_BOTTOM = 48;
    const auto layer = std::make_shared<Sprite>();
    layer->setMask(quad(0, BAND_TOP, 64, BAND_BOTTOM - BAND_TOP, 0xFFFFFF));
    const auto upper = quad(60, 0, 8, 30, 0x00FF00);
    const auto lower = quad(60, 40, 8, 24, 0x00FF00);
    layer->addChild(upper);
    layer->addChild(lower);
    scene.root().addChild(layer);

    for (int frameNumber = 0; frameNumber < 6; ++frameNumber) {
        SCOPED_TRACE("frame " + std::to_string(frameNumber));
        // The obstacles move before each draw, so the first frame draws them at x 50 and probes
        // column 54.
        upper->setX(upper->x() - 10);
        lower->setX(lower->x() - 10);
        scene.drawFrame();
        const BitmapData frame = scene.readBack();
        const int column = static_cast<int>(upper->x()) + 4;
        if (column < 0) break;
        // Rows 16 and 47 are the band's first and last rows. Row 29 lies inside the upper quad
        // (rows 0..30), and row 35 lies in the gap before the lower quad (from row 40).
        expectPixels(frame, {{column, BAND_TOP - 1, BLACK, "obstacle above the band"},
                             {column, BAND_TOP, GREEN, "obstacle at the band's top row"},
                             {column, 29, GREEN, "upper obstacle inside the band"},
                             {column, 35, BLACK, "gap between the obstacles"},
                             {column, BAND_BOTTOM - 1, GREEN, "lower obstacle at the band's bottom row"},
                             {column, BAND_BOTTOM, BLACK, "obstacle below the band"},
                             {(column + 20) % 64, 20, BLACK, "the mask itself leaves no colour"}});
    }
}

TEST_F(MaskClipGlTest, AMaskOnTheStageMasksByItsStagePositionWhileTheMaskedObjectMoves) {
    const auto mask = quad(16, 16, 16, 16, 0xFFFFFF);
    scene.stage().addChild(mask);
    const auto masked = std::make_shared<Sprite>();
    masked->addChild(quad(0, 0, 40, 40, 0xFF0000));
    // The mask is a child of the stage, so it masks at its stage position (16..32), not relative
    // to the masked sprite.
    masked->setMask(mask);
    scene.root().addChild(masked);
    // Moving the sprite by 8 changes none of the sampled pixels: its red quad covers 16..32 in
    // both positions.
    for (const double x : {0.0, 8.0}) {
        SCOPED_TRACE("masked object at x " + std::to_string(x));
        masked->setX(x);
        scene.drawFrame();
        expectPixels(scene.readBack(), {{20, 20, RED, "inside the mask"},
                                        {12, 20, BLACK, "left of the mask"},
                                        {34, 20, BLACK, "right of the mask"},
                                        {4, 4, BLACK, "the mask is not drawn as a child of the stage"}});
    }
}

TEST_F(MaskClipGlTest, ClipRectanglesNestPartlyOffScreenAndDisjoint) {
    const auto outer = std::make_shared<Sprite>();
    // Only 0..30 of the outer clip lies on screen.
    const Rectangle outerClip(-10, -10, 40, 40);
    outer->setClipRect(&outerClip);
    const auto inner = std::make_shared<Sprite>();
    const Rectangle innerClip(10, 10, 40, 40);
    inner->setClipRect(&innerClip);
    inner->addChild(quad(0, 0, 64, 64, 0xFF0000));
    const auto disjoint = std::make_shared<Sprite>();
    const Rectangle disjointClip(40, 40, 10, 10);
    disjoint->setClipRect(&disjointClip);
    disjoint->addChild(quad(0, 0, 64, 64, 0x00FF00));
    outer->addChild(inner);
    outer->addChild(disjoint);
    scene.root().addChild(outer);

    scene.drawFrame();
    // Inner ∩ outer is 10..30 in both x and y, so (29, 29) is its last red pixel and (30, 15) lies
    // outside. The disjoint clip at 40..50 does not meet the outer 0..30 at all.
    expectPixels(scene.readBack(), {{5, 5, BLACK, "outside the inner clip"},
                                    {10, 10, RED, "the inner clip's top left"},
                                    {29, 29, RED, "the outer clip's bottom right"},
                                    {30, 15, BLACK, "past the outer clip"},
                                    {0, 0, BLACK, "a disjoint clip draws nothing"},
                                    {45, 45, BLACK, "a disjoint clip draws nothing"}});
}

TEST_F(MaskClipGlTest, AnEmptyClipIntersectionLeavesTheOnePixelScissorAtTheOrigin) {
    // One frame sets up the projection and clears to black; the rest drives the support by hand.
    scene.drawFrame();
    scene.support.pushClipRect({0, 0, 20, 20});
    // The second rectangle misses the first, so the pushed clip is empty. The probes show the
    // scissor then covers pixel (0, 0) alone.
    EXPECT_TRUE(scene.support.pushClipRect({40, 40, 10, 10}).isEmpty());
    batch(*quad(0, 0, 64, 64, 0xFF0000));
    // The batch is drawn while both clips are still pushed.
    scene.support.finishQuadBatch();
    scene.support.popClipRect();
    scene.support.popClipRect();
    expectPixels(scene.readBack(), {{0, 0, RED, "the scissor (0, 0, 1, 1)"},
                                    {1, 0, BLACK, "right of the scissor"},
                                    {0, 1, BLACK, "below the scissor"}});
}

TEST_F(MaskClipGlTest, QuadsBatchedBeforeAClipOrMaskChangeAreDrawnUnderTheOldState) {
    const auto mask = quad(0, 0, 16, 16, 0xFFFFFF);
    const auto wholeRed = quad(0, 0, 64, 32, 0xFF0000);
    const auto wholeGreen = quad(0, 0, 64, 32, 0x00FF00);
    const auto lowerRed = quad(0, 32, 64, 32, 0xFF0000);
    const auto lowerGreen = quad(0, 32, 64, 32, 0x00FF00);
    scene.drawFrame();
    vovuvuzo::RenderSupport& support = scene.support;

    // The red quad is batched before the clip and the green quad under it. Red at (30, 20) shows
    // the earlier quad was drawn without the clip.
    batch(*wholeRed);
    support.pushClipRect({0, 0, 16, 16});
    batch(*wholeGreen);
    support.popClipRect();

    batch(*lowerRed);
    // The mask is a 16 x 16 quad at the origin covering rows 0..15, which misses the lower quads'
    // rows 32..63. The green quad batched under it therefore draws nowhere, and red stays at (8,
    // 40).
    support.pushMask(mask);
    batch(*lowerGreen);
    support.popMask();
    support.finishQuadBatch();

    expectPixels(scene.readBack(), {{30, 20, RED, "batched before the clip: drawn unclipped"},
                                    {8, 8, GREEN, "batched under the clip: inside it"},
                                    {30, 40, RED, "batched before the mask: drawn unmasked"},
                                    {8, 40, RED, "batched under the mask: the mask covers rows 0..15 only"}});
}

TEST_F(MaskClipGlTest, ATextureDrawnIntoAndThenDrawnShowsWhatWasDrawnTheRightWayUp) {
    const auto target = vovuvuzo::Texture::empty(32, 32, true, false, true);
    scene.drawFrame();
    vovuvuzo::RenderSupport& support = scene.support;
    support.setRenderTarget(target);
    support.clear(0x0000FF, 1.0);
    support.pushClipRect({0, 0, 24, 32});
    // The 64 x 8 green quad is cut by the 24-wide clip, so inside the texture green fills x 0..24
    // of rows 0..8.
    batch(*quad(0, 0, 64, 8, 0x00FF00));
    support.popClipRect();
    // Drawing returns to the back buffer before the image that samples the target is batched.
    support.setRenderTarget(nullptr);

    const auto image = std::make_shared<vovuvuzo::Image>(target);
    // Placed at (16, 16), texture row 0 lands on screen row 16, so green at (18, 18) shows the
    // texture is not flipped.
    image->setX(16);
    image->setY(16);
    support.pushMatrix();
    support.transformMatrix(*image);
    support.batchQuad(*image, 1.0, image->texture(), image->smoothing());
    support.popMatrix();
    support.finishQuadBatch();
    expectPixels(scene.readBack(), {{18, 18, GREEN, "the texture's top rows"},
                                    {42, 18, BLUE, "clipped inside the texture"},
                                    {18, 40, BLUE, "the texture's cleared rest"},
                                    {8, 8, BLACK, "outside the image"}});
}

TEST_F(MaskClipGlTest, MasksAndClipsDrawTheSameAfterTheContextIsLost) {
    const auto layer = std::make_shared<Sprite>();
    layer->setMask(quad(0, 16, 64, 32, 0xFFFFFF));
    const Rectangle clip(8, 0, 48, 64);
    layer->setClipRect(&clip);
    layer->addChild(quad(0, 0, 64, 64, 0x00FF00));
    scene.root().addChild(layer);
    scene.drawFrame();
    const BitmapData before = scene.readBack();

    scene.engine.loseContext();
    scene.drawFrame();
    const BitmapData after = scene.readBack();
    expectPixels(after, {{20, 20, GREEN, "inside mask and clip"},
                         {4, 20, BLACK, "left of the clip"},
                         {20, 10, BLACK, "above the mask"}});
    // Every third pixel after the loss must equal the pixel before it exactly, with a tolerance of
    // 0.
    for (int y = 0; y < glscene::GlScene::SIZE; y += 3) {
        for (int x = 0; x < glscene::GlScene::SIZE; x += 3) {
            ASSERT_TRUE(near(at(after, x, y), at(before, x, y), 0)) << "pixel (" << x << ", " << y << ")";
        }
    }
}

TEST_F(MaskClipGlTest, TheStageSnapshotIsTheBackBufferTopRowFirst) {
    scene.stage().setColor(0x0000FF);
    scene.root().addChild(quad(0, 0, 64, 16, 0xFF0000));
    // drawToBitmapData renders the stage itself, without a preceding drawFrame: a blue stage
    // colour and a red quad over rows 0..16.
    const auto snapshot = scene.stage().drawToBitmapData(nullptr, false);
    ASSERT_EQ(snapshot->width(), glscene::GlScene::SIZE);
    ASSERT_EQ(snapshot->height(), glscene::GlScene::SIZE);
    expectPixels(*snapshot, {{5, 5, RED, "the top rows"}, {5, 60, BLUE, "the stage colour, opaque"}});
    const auto transparent = scene.stage().drawToBitmapData(nullptr, true);
    EXPECT_EQ(at(*transparent, 5, 60) >> 24, 0u) << "a transparent snapshot clears to transparent black";
}

}  // namespace
