/*
 * Checks on a headless GL device how fragment filters draw into a real frame, by reading pixels
 * back and comparing probed points with expected colours. Most tests use the fixture: a
 * ProgramFilter goes on a 16 x 16 quad, and expectFrame then draws one frame of the 64 x 64 scene
 * and probes it. Filter settings made between calls take effect only at the next expectFrame. The
 * cases cover filter modes with offsets, the order of passes, caching, a lost context, masks
 * inside and around filtered objects, and flattened sprites.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/TestFilters.h"
#include "engine/display/Quad.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Sprite.h"
#include "engine/filters/FragmentFilterMode.h"
#include "engine/render/GlSceneSupport.h"
#include "platform/media/BitmapData.h"

namespace {

using filtertest::INVERT;
using filtertest::ProgramFilter;
using filtertest::RED_ONLY;
using glscene::at;
using glscene::near;

// The colour probes expect wherever nothing is drawn.
constexpr std::uint32_t BLACK = 0xFF000000;
// The quad's colour 0xCC3366 at full alpha. It is what shows without a filter, or after two
// inversions.
constexpr std::uint32_t ORIGINAL = 0xFFCC3366;
// ORIGINAL with each colour channel inverted (0xCC to 0x33, 0x33 to 0xCC, 0x66 to 0x99) and alpha
// left full. It is what the INVERT pass is expected to give.
constexpr std::uint32_t INVERTED = 0xFF33CC99;

// One point to check in a read-back frame: its pixel coordinates, the colour to compare it with
// through near, and a label for the failure message.
struct Probe {
    int x, y;
    std::uint32_t expected;
    const char* what;
};

// A 16 x 16 point quad at (8, 8) under the root sprite of a 64 x 64 GL scene.
class FragmentFilterGlTest : public ::testing::Test {
protected:
    // A fatal failure here stops the test before its body runs. Once placed at (8, 8), the quad
    // covers 8 to 24 on both axes.
    void SetUp() override {
        ASSERT_NE(testsupport::sharedGlDevice(), nullptr) << "no headless GL device";
        object->setX(8);
        object->setY(8);
        scene.root().addChild(object);
    }

    // Builds a filter that runs the given passes, sets it on the quad and returns it, so the test
    // can change mode, margins, offsets or caching before the next frame.
    std::shared_ptr<ProgramFilter> attach(std::vector<std::string> passes) {
        auto filter = std::make_shared<ProgramFilter>(std::move(passes));
        object->setFilter(filter);
        return filter;
    }

    // Reads the frame back once and checks every probe against that one copy. EXPECT_TRUE does not
    // stop the loop, so a failing probe still lets the rest report.
    void expectFrame(std::initializer_list<Probe> probes) {
        scene.drawFrame();
        const platform::BitmapData frame = scene.readBack();
        for (const Probe& probe : probes) {
            EXPECT_TRUE(near(at(frame, probe.x, probe.y), probe.expected))
                << probe.what << " at (" << probe.x << ", " << probe.y << ")";
        }
    }

    glscene::GlScene scene;
    // Built by its default member initializer before SetUp runs, so SetUp can position it and add
    // it to the root.
    std::shared_ptr<vovuvuzo::Quad> object = std::make_shared<vovuvuzo::Quad>(16, 16, 0xCC3366);
};

// The moved output covers 16 to 32 on both axes and the object covers 8 to 24, so each probe falls
// in exactly one region. (12, 12) is the object alone, (28, 28) the output alone, (20, 20) both,
// and (40, 40) lies past the output.
TEST_F(FragmentFilterGlTest, ModesPlaceTheOffsetOutputInsteadOfBelowOrAboveTheObject) {
    struct Case {
        std::string_view mode;
        std::uint32_t objectOnly, outputOnly, overlap;
    };
    // REPLACE leaves black where only the object was. BELOW keeps the original on top where both
    // overlap, while ABOVE shows the inverted output there.
    const Case cases[] = {{vovuvuzo::FragmentFilterMode::REPLACE, BLACK, INVERTED, INVERTED},
                          {vovuvuzo::FragmentFilterMode::BELOW, ORIGINAL, INVERTED, ORIGINAL},
                          {vovuvuzo::FragmentFilterMode::ABOVE, ORIGINAL, INVERTED, INVERTED}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + std::string(c.mode));
        // A new filter in every iteration, so no mode or offset carries over from the case before.
        const auto filter = attach({INVERT});
        // Without 16 points of margin on each side, the filter area would stop at the object's
        // edge and the output moved by 8 points would be cut off.
        filter->setMarginX(16);
        filter->setMarginY(16);
        filter->setOffsetX(8);
        filter->setOffsetY(8);
        filter->setMode(c.mode);
        expectFrame({{12, 12, c.objectOnly, "where only the object is"},
                     {28, 28, c.outputOnly, "where only the output is"},
                     {20, 20, c.overlap, "where both are"},
                     {40, 40, BLACK, "past the output"}});
    }
}

// The expected colours hold only if each pass reads the result of the pass before. RED_ONLY then
// INVERT takes 0xCC3366 to 0xCC0000, then to 0x33FFFF. INVERT then RED_ONLY gives 0x33CC99, then
// 0x330000. Two inversions bring back 0xCC3366 before RED_ONLY leaves 0xCC0000.
TEST_F(FragmentFilterGlTest, PassesPingPongBetweenTwoTexturesInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> passes;
        std::uint32_t expected;
    };
    const Case cases[] = {{"red only, then inverted", {RED_ONLY, INVERT}, 0xFF33FFFF},
                          {"inverted, then red only", {INVERT, RED_ONLY}, 0xFF330000},
                          {"inverted twice, then red only", {INVERT, INVERT, RED_ONLY}, 0xFFCC0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets a fresh filter on the same quad.
        attach(c.passes);
        expectFrame({{12, 12, c.expected, "inside the object"}, {30, 30, BLACK, "outside the object"}});
    }
}

TEST_F(FragmentFilterGlTest, ACachedOutputFollowsTheObjectWithoutRunningThePassesAgain) {
    const auto filter = attach({INVERT});
    // Asked for before the first frame, so the single pass runs in that frame and its output is
    // kept.
    filter->cache();
    expectFrame({{12, 12, INVERTED, "the cached output"}});
    // The quad now covers 32 to 48 across and 40 to 56 down, so (36, 44) falls inside it.
    object->setX(32);
    object->setY(40);
    expectFrame({{36, 44, INVERTED, "the cached output where the object went"}, {12, 12, BLACK, "where it was"}});
    EXPECT_EQ(filter->activations, 1) << "the pass ran once, into the cache";
}

TEST_F(FragmentFilterGlTest, AFilterDrawsTheSameAfterTheContextIsLost) {
    const auto filter = attach({INVERT});
    // A second, 8 x 8 quad with a caching filter of its own, covering 40 to 48. It shows that a
    // cached output is also rebuilt after the loss.
    const auto cached = std::make_shared<vovuvuzo::Quad>(8, 8, 0xCC3366);
    cached->setX(40);
    cached->setY(40);
    const auto cachingFilter = std::make_shared<ProgramFilter>(std::vector<std::string>{INVERT});
    cachingFilter->cache();
    cached->setFilter(cachingFilter);
    scene.root().addChild(cached);
    expectFrame({{12, 12, INVERTED, "before the loss"}, {44, 44, INVERTED, "cached, before the loss"}});
    // Each frame after this runs on a new context.
    scene.engine.loseContext();
    expectFrame({{12, 12, INVERTED, "after the loss"},
                 {44, 44, INVERTED, "cached, after the loss"},
                 {30, 30, BLACK, "outside"}});
    // The uncached filter made its programs once on each of the two contexts.
    EXPECT_EQ(filter->programCreations, 2);
}

// Masks apply to the filter's output where it is drawn back, not inside its pass textures.
TEST_F(FragmentFilterGlTest, AFilteredObjectUnderNestedMasksDrawsInsideThemOnly) {
    // The masks let through only points left of x = 20 and above y = 16. The quad spans 8 to 24,
    // so (22, 12) and (12, 20) lie on the quad but outside one mask each.
    attach({INVERT});
    const auto left = std::make_shared<vovuvuzo::Sprite>();
    left->setMask(std::make_shared<vovuvuzo::Quad>(20, 64, 0xFFFFFF));
    const auto top = std::make_shared<vovuvuzo::Sprite>();
    top->setMask(std::make_shared<vovuvuzo::Quad>(64, 16, 0xFFFFFF));
    // The quad leaves the root before it goes under the nested masked sprites.
    scene.root().removeChild(object);
    top->addChild(object);
    left->addChild(top);
    scene.root().addChild(left);
    expectFrame({{12, 12, INVERTED, "inside both masks"},
                 {22, 12, BLACK, "outside the left mask"},
                 {12, 20, BLACK, "outside the top mask"}});
}

// A mask pushed while drawing into a pass texture works on that texture's own stencil, also when
// masks are in force on the back buffer.
TEST_F(FragmentFilterGlTest, AMaskedChildInsideAFilteredSpriteIsMasked) {
    // The child's mask lets through only y below 16. The optional back-buffer mask on the holder
    // lets through only x below 20.
    const auto maskedChild = std::make_shared<vovuvuzo::Sprite>();
    maskedChild->setMask(std::make_shared<vovuvuzo::Quad>(64, 16, 0xFFFFFF));
    scene.root().removeChild(object);
    maskedChild->addChild(object);
    const auto filtered = std::make_shared<vovuvuzo::Sprite>();
    filtered->setFilter(std::make_shared<ProgramFilter>(std::vector<std::string>{INVERT}));
    filtered->addChild(maskedChild);
    // The same filtered sprite, with its masked child, is reused in both iterations. Only the
    // holder around it is new.
    for (const bool underAMask : {false, true}) {
        SCOPED_TRACE(underAMask ? "the filtered sprite under a back-buffer mask" : "the filtered sprite unmasked");
        const auto holder = std::make_shared<vovuvuzo::Sprite>();
        if (underAMask) holder->setMask(std::make_shared<vovuvuzo::Quad>(20, 64, 0xFFFFFF));
        holder->addChild(filtered);
        scene.root().addChild(holder);
        expectFrame({{12, 12, INVERTED, "inside the child's mask"},
                     {12, 20, BLACK, "outside the child's mask"},
                     {22, 12, underAMask ? BLACK : INVERTED, "right of the back-buffer mask's edge"}});
        // Empties the root again, so the next iteration draws only its own holder.
        scene.root().removeChild(holder);
    }
}

TEST_F(FragmentFilterGlTest, AFlattenedSpriteHoldsTheFilterOutputOfItsChildren) {
    attach({INVERT});
    scene.root().removeChild(object);
    const auto flattened = std::make_shared<vovuvuzo::Sprite>();
    flattened->addChild(object);
    // With the sprite at x = 16, the quad at x = 8 inside it draws at 24 to 40. So (28, 12) is on
    // it and (12, 12) is left of it.
    flattened->setX(16);
    scene.root().addChild(flattened);
    flattened->flatten();
    expectFrame({{28, 12, INVERTED, "the compiled output"}, {12, 12, BLACK, "left of it"}});
    // The quad now moves to 46 within the scene, yet the frame still shows the output from the
    // last flatten.
    object->setX(30);
    expectFrame({{28, 12, INVERTED, "unchanged until flattened again"}});
}

// Compiling a flattened sprite runs the filter's passes in the middle of a frame; the frame then
// goes on in the target and under the masks it had.
TEST_F(FragmentFilterGlTest, AFlattenedFilteredChildCompiledMidFrameKeepsTheTargetAndMasksInForce) {
    attach({INVERT});
    scene.root().removeChild(object);
    const auto flattened = std::make_shared<vovuvuzo::Sprite>();
    flattened->addChild(object);
    {
        // The holder's mask lets through only x below 20. So the compiled output must be cut at x
        // = 20 even though it was made in the middle of that frame.
        SCOPED_TRACE("under a mask on the back buffer");
        const auto holder = std::make_shared<vovuvuzo::Sprite>();
        holder->setMask(std::make_shared<vovuvuzo::Quad>(20, 64, 0xFFFFFF));
        holder->addChild(flattened);
        scene.root().addChild(holder);
        flattened->flatten();
        expectFrame({{12, 12, INVERTED, "inside the mask"}, {22, 12, BLACK, "right of the mask's edge"}});
        scene.root().removeChild(holder);
    }
    {
        // The outer filter inverts the flattened child's already inverted output, so the pair
        // shows the original colour. (30, 12) lies right of the quad, which ends at 24.
        SCOPED_TRACE("inside a filtered sprite, drawn into its pass texture");
        const auto outer = std::make_shared<vovuvuzo::Sprite>();
        outer->setFilter(std::make_shared<ProgramFilter>(std::vector<std::string>{INVERT}));
        outer->addChild(flattened);
        scene.root().addChild(outer);
        // Compiles again now that the sprite sits inside the outer filter.
        flattened->flatten();
        expectFrame({{12, 12, ORIGINAL, "inverted twice"}, {30, 12, BLACK, "beside the object"}});
    }
}

// A filter made while no engine is current hears of no new context: it finds out when it is drawn
// on one.
TEST(FragmentFilterWithoutEngineGlTest, AFilterMadeBeforeTheEngineDrawsTheSameAfterTheContextIsLost) {
    // Runs without the fixture, because the filter must exist before any scene and engine do.
    ASSERT_NE(testsupport::sharedGlDevice(), nullptr) << "no headless GL device";
    // Holds only if no earlier test left an engine current.
    ASSERT_EQ(vovuvuzo::Vovuvuzo::current(), nullptr);
    const auto filter = std::make_shared<ProgramFilter>(std::vector<std::string>{INVERT});
    glscene::GlScene scene;
    const auto object = std::make_shared<vovuvuzo::Quad>(16, 16, 0xCC3366);
    object->setX(8);
    object->setY(8);
    object->setFilter(filter);
    scene.root().addChild(object);
    scene.drawFrame();
    const platform::BitmapData before = scene.readBack();
    ASSERT_TRUE(near(at(before, 12, 12), INVERTED));

    scene.engine.loseContext();
    ASSERT_NO_THROW(scene.drawFrame());
    const platform::BitmapData after = scene.readBack();
    // Compares every pixel of the frame after the loss with the same pixel before it, not just a
    // few probes.
    for (int y = 0; y < glscene::GlScene::SIZE; ++y) {
        for (int x = 0; x < glscene::GlScene::SIZE; ++x) {
            ASSERT_TRUE(near(at(after, x, y), at(before, x, y))) << "at (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(filter->programCreations, 2) << "the programs are made again on the new context";
}

}  // namespace
