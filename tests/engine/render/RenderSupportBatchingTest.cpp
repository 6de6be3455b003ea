#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/render/RenderSupport.h"
#include "engine/textures/Texture.h"
#include "platform/gpu/RecordingContext3D.h"
#include "support/TestEngine.h"

namespace {

using platform::RecordingContext3D;
using testsupport::TestEngine;
using vovuvuzo::Image;
using vovuvuzo::Quad;
using vovuvuzo::QuadBatch;
using vovuvuzo::Texture;

// Draws one frame of the engine's stage and answers the number of draw calls it made.
int drawCallsOfFrame(const TestEngine& engine) {
    auto& context = dynamic_cast<RecordingContext3D&>(engine.context());
    const int before = context.drawCount();
    engine.engine().render();
    return context.drawCount() - before;
}

class RenderSupportBatching : public ::testing::Test {
protected:
    TestEngine engine;
    std::shared_ptr<Texture> atlas = Texture::fromColor(64, 64, 0xFFFFFFFF, false, 1);
    std::shared_ptr<vovuvuzo::Stage> stage = engine.engine().stage();

    std::shared_ptr<Image> region(double x) {
        const platform::Rectangle area(x, 0, 16, 16);
        auto image = std::make_shared<Image>(Texture::fromTexture(atlas, &area));
        stage->addChild(image);
        return image;
    }
};

TEST_F(RenderSupportBatching, ImagesOfOneAtlasShareOneDrawCall) {
    for (int i = 0; i < 50; ++i) region(i % 4 * 16)->setX(i);
    EXPECT_EQ(drawCallsOfFrame(engine), 1);
    EXPECT_EQ(drawCallsOfFrame(engine), 1) << "and again in the next frame";
}

TEST_F(RenderSupportBatching, TextureBlendModeAndSmoothingChangesStartNewBatches) {
    region(0);
    region(16);
    stage->addChild(std::make_shared<Image>(Texture::fromColor(8, 8, 0xFF00FF00, false, 1)));
    EXPECT_EQ(drawCallsOfFrame(engine), 2) << "another texture";
    region(32)->setBlendMode("add");
    EXPECT_EQ(drawCallsOfFrame(engine), 3) << "another blend mode";
    region(48)->setSmoothing("none");
    EXPECT_EQ(drawCallsOfFrame(engine), 4) << "another smoothing";
    stage->addChild(std::make_shared<Quad>(5, 5, 0xFF0000));
    stage->addChild(std::make_shared<Quad>(5, 5, 0x0000FF));
    EXPECT_EQ(drawCallsOfFrame(engine), 5) << "coloured quads share one batch";
}

TEST_F(RenderSupportBatching, ABatchThatWouldPassTheLimitStartsANewOne) {
    const Quad quad(1, 1, 0xFF0000);
    auto big = std::make_shared<QuadBatch>();
    big->setBatchable(true);
    for (int i = 0; i < 16000; ++i) big->addQuad(quad, 1.0, nullptr, {}, nullptr, "normal");
    auto small = std::make_shared<QuadBatch>();
    small->setBatchable(true);
    for (int i = 0; i < 400; ++i) small->addQuad(quad, 1.0, nullptr, {}, nullptr, "normal");
    stage->addChild(small);
    stage->addChild(big);
    EXPECT_EQ(drawCallsOfFrame(engine), 2) << "400 + 16000 quads exceed 16383";
    big->removeFromParent();
    const auto copy = small->clone();
    copy->setBatchable(true);
    stage->addChild(copy);
    EXPECT_EQ(drawCallsOfFrame(engine), 1) << "two batchable batches of one state merge";
}

TEST_F(RenderSupportBatching, PooledBatchesUploadWhatABatchFilledAlikeHolds) {
    const platform::Matrix placement(1.25, 0.5, -0.75, 2, 10.3, 20.7);
    const auto image = std::make_shared<Image>(atlas);
    const auto straight = std::make_shared<Quad>(12, 7, 0x808080, false);
    straight->setAlpha(0.4);
    const auto premultiplied = std::make_shared<Quad>(5, 9, 0x204060);
    vovuvuzo::RenderSupport support;
    support.prependMatrix(placement);
    QuadBatch expected;
    for (const auto& [quad, alpha] : {std::pair{std::shared_ptr<Quad>(image), 1.0}, std::pair{straight, 0.5},
                                      std::pair{premultiplied, 0.3}, std::pair{premultiplied, 1.0}}) {
        auto& context = dynamic_cast<RecordingContext3D&>(engine.context());
        const std::size_t drawsBefore = context.draws().size();
        const auto* const texture = dynamic_cast<const Image*>(quad.get());
        support.batchQuad(*quad, alpha, texture ? texture->texture() : nullptr, texture ? texture->smoothing() : "");
        support.finishQuadBatch();
        expected.reset();
        expected.addQuad(*quad, alpha, texture ? texture->texture() : nullptr, texture ? texture->smoothing() : "",
                         &placement, "normal");
        expected.renderCustom(platform::Matrix3D());
        ASSERT_EQ(context.draws().size(), drawsBefore + 2);
        const auto values = [&](std::size_t draw) {
            const auto all = RecordingContext3D::vertexData(*context.draws()[draw].state.vertexBuffers[0].buffer);
            return std::vector<float>(all.begin(), all.begin() + 32);
        };
        EXPECT_EQ(values(drawsBefore), values(drawsBefore + 1)) << "at alpha " << alpha;
    }
}

TEST(RenderSupportProfiles, PooledBatchesTintEverythingExceptOnBaselineProfiles) {
    for (const auto& [profile, program] : std::vector<std::pair<std::string, std::string>>{
             {"baselineConstrained", "QB_i.0"}, {"baseline", "QB_i.0"}, {"standard", "QB_i.1"}}) {
        SCOPED_TRACE(profile);
        TestEngine engine(RecordingContext3D::provider(), profile);
        // The pool's first batch is made with the engine, before it knows its profile: look at the second.
        engine.engine().stage()->addChild(std::make_shared<Quad>(8, 8, 0xFF0000));
        engine.engine().stage()->addChild(std::make_shared<Image>(Texture::fromColor(8, 8, 0xFFFFFFFF, false, 1)));
        ASSERT_EQ(drawCallsOfFrame(engine), 2);
        const auto& context = dynamic_cast<RecordingContext3D&>(engine.context());
        EXPECT_EQ(context.draws().back().state.program, engine.engine().getProgram(program));
    }
}

}  // namespace
