/*
 * Tests QuadBatch::compile and QuadBatch::optimize. compile walks the display tree below a root
 * and writes its quads into a vector of batches; optimize merges later batches into earlier ones
 * of equal state. The fixture gives images cut from one shared 64 x 64 white atlas, a root sprite
 * and the batches vector that compile fills. Some tests pre-fill that vector to see which existing
 * batches compile keeps, empties or disposes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/textures/Texture.h"
#include "platform/media/BitmapData.h"
#include "platform/util/Error.h"
#include "support/DisplayTestSupport.h"
#include "support/TestEngine.h"

using displaytest::expectNear;
using platform::Rectangle;
using vovuvuzo::Image;
using vovuvuzo::Quad;
using vovuvuzo::QuadBatch;
using vovuvuzo::Sprite;

namespace {

using Batches = std::vector<std::shared_ptr<QuadBatch>>;

// One count per batch, in batch order.
std::vector<int> quadCounts(const Batches& batches) {
    std::vector<int> counts;
    for (const auto& batch : batches) counts.push_back(batch->numQuads());
    return counts;
}

// Regions of one 64 x 64 atlas, on a recording context.
class QuadBatchCompileTest : public ::testing::Test {
protected:
    // Every call makes a new texture for the same 16 x 16 region. They all share the atlas, so
    // images from it go into one batch.
    std::shared_ptr<Image> image(double x = 0, double y = 0) {
        const Rectangle region(0, 0, 16, 16);
        auto made = std::make_shared<Image>(vovuvuzo::Texture::fromTexture(atlas, &region));
        made->setX(x);
        made->setY(y);
        return made;
    }

    // Declared first, so the test engine exists before the atlas texture below is created.
    testsupport::TestEngine engine;
    std::shared_ptr<vovuvuzo::Texture> atlas =
        vovuvuzo::Texture::fromBitmapData(std::make_shared<platform::BitmapData>(64, 64, true, 0xFFFFFFFF), false);
    std::shared_ptr<Sprite> root = std::make_shared<Sprite>();
    Batches batches;
};

TEST_F(QuadBatchCompileTest, AnEmptySpriteGivesOneEmptyBatchReusingTheFirstOfTheArray) {
    // Compiling an empty root still gives one batch, holding 0 quads.
    QuadBatch::compile(*root, batches);
    EXPECT_EQ(quadCounts(batches), std::vector<int>{0}) << "a new empty batch";

    const Batches previous = {std::make_shared<QuadBatch>(), std::make_shared<QuadBatch>(),
                              std::make_shared<QuadBatch>()};
    // Batches 0 and 2 hold a quad before compiling. Afterwards only the first is kept and emptied,
    // and the surplus batch 2 ends with capacity 0.
    previous[0]->addQuad(Quad(5, 5));
    previous[2]->addQuad(Quad(5, 5));
    batches = previous;
    QuadBatch::compile(*root, batches);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0], previous[0]) << "the first batch is reused";
    EXPECT_EQ(batches[0]->numQuads(), 0);
    EXPECT_EQ(previous[2]->capacity(), 0) << "surplus batches are disposed";
}

TEST_F(QuadBatchCompileTest, StateChangesSplitBatchesAndOptimizeMergesLaterOnesIntoEarlierOnes) {
    root->addChild(image(0, 0));
    root->addChild(image(20, 0));
    root->addChild(image(40, 0));
    QuadBatch::compile(*root, batches);
    EXPECT_EQ(quadCounts(batches), std::vector<int>{3}) << "images of one atlas share a batch";

    // At index 1 the red quad lands between the first and second image. The order becomes image,
    // quad, image, image, quad, which compiles to the counts 1, 1, 2, 1.
    root->addChildAt(std::make_shared<Quad>(10, 10, 0xFF0000), 1);
    root->addChild(std::make_shared<Quad>(10, 10, 0x00FF00));
    QuadBatch::compile(*root, batches);
    EXPECT_EQ(quadCounts(batches), (std::vector<int>{1, 1, 2, 1})) << "image | quad | images | quad";
    // The third batch (2 images) merges into the first image batch, giving 3. The fourth (a quad)
    // merges into the quad batch, giving 2.
    QuadBatch::optimize(batches);
    EXPECT_EQ(quadCounts(batches), (std::vector<int>{3, 2})) << "later batches merge into the first that accepts them";
    EXPECT_NE(batches[0]->texture(), nullptr);
    EXPECT_EQ(batches[1]->texture(), nullptr);
}

TEST_F(QuadBatchCompileTest, RecompilingReusesTheNeededBatchesAndDisposesTheRest) {
    batches = {std::make_shared<QuadBatch>(), std::make_shared<QuadBatch>(), std::make_shared<QuadBatch>(),
               std::make_shared<QuadBatch>(), std::make_shared<QuadBatch>()};
    const Batches previous = batches;
    // Every old batch holds a quad, so a kept batch must be emptied before it is refilled.
    for (const auto& batch : previous) batch->addQuad(Quad(5, 5));
    root->addChild(image());
    root->addChild(std::make_shared<Quad>(10, 10));
    QuadBatch::compile(*root, batches);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0], previous[0]);
    EXPECT_EQ(batches[1], previous[1]);
    EXPECT_EQ(quadCounts(batches), (std::vector<int>{1, 1}));
    for (std::size_t i = 2; i < previous.size(); ++i) EXPECT_EQ(previous[i]->capacity(), 0) << "batch " << i;
}

TEST_F(QuadBatchCompileTest, TransformationsAndAlphasBelowTheRootAreAppliedButNotTheRootsOwn) {
    root->setX(100);
    root->setAlpha(0.3);
    const auto group = std::make_shared<Sprite>();
    group->setX(5);
    group->setScaleX(2);
    group->setAlpha(0.5);
    const auto shown = std::make_shared<Quad>(10, 10, 0xFF0000);
    shown->setX(10);
    group->addChild(shown);
    const auto transparent = std::make_shared<Quad>(10, 10);
    transparent->setAlpha(0);
    const auto hidden = std::make_shared<Quad>(10, 10);
    hidden->setVisible(false);
    group->addChild(transparent);
    group->addChild(hidden);
    root->addChild(group);

    QuadBatch::compile(*root, batches);
    ASSERT_EQ(quadCounts(batches), std::vector<int>{1}) << "children without a visible area add nothing";
    // The shown quad spans x 10..20 in the group, becomes 20..40 at scale 2 and 25..45 after the
    // group's x of 5. The root's x of 100 is left out, giving (25, 0, 20, 10).
    expectNear(batches[0]->getQuadBounds(0), Rectangle(25, 0, 20, 10));
    EXPECT_DOUBLE_EQ(batches[0]->getQuadAlpha(0), 0.5) << "the group's alpha, not the root's";
}

TEST_F(QuadBatchCompileTest, BlendModesAreInheritedFromTheRootDown) {
    struct Case {
        const char* rootMode;
        const char* groupMode;
        const char* expected;
    };
    // A group with "auto" takes the root's mode, and a group's own mode overrides a root's "auto".
    const Case cases[] = {{"auto", "auto", "auto"}, {"screen", "auto", "screen"}, {"auto", "add", "add"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("root ") + c.rootMode + ", group " + c.groupMode);
        const auto top = std::make_shared<Sprite>();
        top->setBlendMode(c.rootMode);
        const auto group = std::make_shared<Sprite>();
        group->setBlendMode(c.groupMode);
        group->addChild(std::make_shared<Quad>(10, 10));
        top->addChild(group);
        Batches compiled;
        QuadBatch::compile(*top, compiled);
        ASSERT_EQ(compiled.size(), 1u);
        EXPECT_EQ(compiled[0]->blendMode(), c.expected);
    }
}

TEST_F(QuadBatchCompileTest, AQuadBatchThatWouldOverfillTheCurrentBatchStartsANewOne) {
    auto small = std::make_shared<QuadBatch>();
    auto large = std::make_shared<QuadBatch>();
    const Quad unit(1, 1);
    for (int i = 0; i < 1000; ++i) small->addQuad(unit);
    for (int i = 0; i < 16000; ++i) large->addQuad(unit);
    root->addChild(small);
    root->addChild(large);
    QuadBatch::compile(*root, batches);
    // 1000 + 16000 quads is more than the 16383 one batch may hold, so the large batch starts a
    // new batch whole instead of being split.
    EXPECT_EQ(quadCounts(batches), (std::vector<int>{1000, 16000}));
}

TEST_F(QuadBatchCompileTest, AnObjectThatIsNoContainerQuadOrBatchCannotBeCompiled) {
    root->addChild(std::make_shared<Quad>(10, 10));
    // The leaf draws itself, so compile cannot turn it into quads and throws an error naming its
    // type.
    root->addChild(displaytest::leaf("leaf"));
    try {
        QuadBatch::compile(*root, batches);
        ADD_FAILURE() << "a leaf that draws itself cannot be flattened";
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.what(), "Unsupported display object: displaytest::TestLeaf");
    }
    // The quad compiled before the leaf stays in the batches.
    EXPECT_EQ(quadCounts(batches), std::vector<int>{1}) << "the batches keep what was compiled before the error";
}

}  // namespace
