#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/render/RenderSupport.h"
#include "engine/textures/Texture.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/VertexData.h"
#include "platform/gpu/RecordingContext3D.h"
#include "support/TestEngine.h"

namespace {

using platform::RecordingContext3D;
using testsupport::TestEngine;
using vovuvuzo::Image;
using vovuvuzo::Quad;
using vovuvuzo::QuadBatch;
using vovuvuzo::Texture;

// What a draw's program takes of the first numVertices vertices: vertex by vertex, the values of
// each bound attribute (position, colour, texture coordinates) through its buffer and offset, the
// colour multiplied by the alpha constant (vc0) in 32-bit floats, as the batches' programs pass it on.
std::vector<float> attributesRead(const RecordingContext3D::Draw& draw, int numVertices) {
    constexpr std::size_t COLOUR_ATTRIBUTE = 1;
    std::vector<float> values;
    for (int vertex = 0; vertex < numVertices; ++vertex) {
        for (std::size_t index = 0; index < draw.state.vertexBuffers.size(); ++index) {
            const platform::VertexBinding& binding = draw.state.vertexBuffers[index];
            if (!binding.buffer) continue;
            const auto data = RecordingContext3D::vertexData(*binding.buffer);
            const auto first = data.begin() + vertex * binding.buffer->data32PerVertex() + binding.offset;
            for (int k = 0; k < static_cast<int>(binding.format); ++k) {
                const float constant = index == COLOUR_ATTRIBUTE ? draw.state.vertexConstants[k] : 1.0f;
                values.push_back(first[k] * constant);
            }
        }
    }
    return values;
}

// The same values as a program reading positions, colours (when asked) and texture coordinates
// would find them in the vertex data, as 32-bit floats.
std::vector<float> attributesOf(const vovuvuzo::VertexData& vertexData, bool colours) {
    std::vector<float> values;
    for (int vertex = 0; vertex < vertexData.numVertices(); ++vertex) {
        const double* const first = vertexData.rawData().data() + vertex * vovuvuzo::VertexData::ELEMENTS_PER_VERTEX;
        for (int k = 0; k < vovuvuzo::VertexData::ELEMENTS_PER_VERTEX; ++k) {
            const bool colour = k >= vovuvuzo::VertexData::COLOR_OFFSET && k < vovuvuzo::VertexData::TEXCOORD_OFFSET;
            if (colours || !colour) values.push_back(static_cast<float>(first[k]));
        }
    }
    return values;
}

std::vector<std::uint32_t> bitsOf(const std::vector<float>& values) {
    std::vector<std::uint32_t> bits;
    for (const float value : values) bits.push_back(std::bit_cast<std::uint32_t>(value));
    return bits;
}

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
    // Black throughout: neighbours that differ in their alpha alone.
    const auto shaded = std::make_shared<Quad>(6, 6, 0x000000);
    shaded->setVertexAlpha(1, 0.4);
    shaded->setVertexAlpha(3, 0.7);
    // Faded and tinted, one vertex in another colour at the same alpha: neighbours that differ in
    // their colour alone.
    const auto mixed = std::make_shared<Image>(atlas);
    mixed->setColor(0xFFCC99);
    mixed->setVertexColor(2, 0x3366FF);
    mixed->setAlpha(0.9);
    vovuvuzo::RenderSupport support;
    support.prependMatrix(placement);
    QuadBatch expected;
    for (const auto& [quad, alpha] : {std::pair{std::shared_ptr<Quad>(image), 1.0}, std::pair{straight, 0.5},
                                      std::pair{premultiplied, 0.3}, std::pair{premultiplied, 1.0},
                                      std::pair{shaded, 0.5}, std::pair{std::shared_ptr<Quad>(mixed), 1.0}}) {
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
        EXPECT_EQ(attributesRead(context.draws()[drawsBefore], 4), attributesRead(context.draws()[drawsBefore + 1], 4))
            << "at alpha " << alpha;
    }
}

// What the general mapping (VertexData's, through the model-view matrix the tree walk builds) gives
// the image's vertices at the alpha.
vovuvuzo::VertexData generalMapping(const Image& image, const platform::Matrix& modelView, double alpha) {
    vovuvuzo::VertexData expected(4, image.premultipliedAlpha());
    image.drawnVertexData().copyTransformedTo(expected, 0, &modelView);
    if (alpha != 1.0) expected.scaleAlpha(0, alpha, 4);
    return expected;
}

// The draws since draw firstDraw read, quad by quad and to the bit, the expected vertices.
void expectQuadsDrawn(const RecordingContext3D& context, std::size_t firstDraw,
                      const std::vector<vovuvuzo::VertexData>& expectedQuads) {
    std::size_t quad = 0;
    for (std::size_t index = firstDraw; index < context.draws().size(); ++index) {
        const RecordingContext3D::Draw& draw = context.draws()[index];
        const int quadsOfDraw = draw.numTriangles / 2;
        const auto drawn = bitsOf(attributesRead(draw, quadsOfDraw * 4));
        const bool coloursRead = draw.state.vertexBuffers[1].buffer != nullptr;
        const auto valuesPerQuad = static_cast<std::ptrdiff_t>(drawn.size()) / quadsOfDraw;
        for (int q = 0; q < quadsOfDraw && quad < expectedQuads.size(); ++q, ++quad) {
            const auto first = drawn.begin() + q * valuesPerQuad;
            ASSERT_EQ(std::vector<std::uint32_t>(first, first + valuesPerQuad),
                      bitsOf(attributesOf(expectedQuads[quad], coloursRead)))
                << "draw " << index - firstDraw << ", quad " << quad;
        }
    }
    EXPECT_EQ(quad, expectedQuads.size()) << "quads drawn";
}

// Images placed in every way an object can be, in a moved container and straight on the stage: the
// pooled batch holds each one's vertices exactly as the general mapping gives them through the
// container's matrix with the image's prepended (the image's alone on the stage), whether the
// matrix lets the batch take its shortcut for translations and scales or not.
TEST_F(RenderSupportBatching, PooledBatchesWriteTheBitsOfTheGeneralMappingForEveryPlacement) {
    struct Placement {
        const char* name;
        double x, y, scaleX, scaleY, rotation, skewX, skewY, pivotX, pivotY;
    };
    const std::vector<Placement> placements = {
        {"translated", 10.3, 20.7, 1, 1, 0, 0, 0, 0, 0},
        {"scaled", 3.1, -7.9, 1.7, -0.3, 0, 0, 0, 0, 0},
        {"rotated", 5.5, 6.25, 1, 1, 0.7, 0, 0, 0, 0},
        {"skewed", -4.4, 9.1, 1.2, 0.9, 0, 0.3, -0.2, 0, 0},
        {"pivoted", 12.2, 3.3, 2.5, 0.75, 0, 0, 0, 7.1, -2.9},
        {"rotated, scaled and pivoted", 1.5, 2.5, 0.5, 3, -2.1, 0, 0, 4, 4},
        {"at the container's origin", -40, -60, 1, 1, 0, 0, 0, 0, 0},
        {"mirrored at the container's origin", -40, -60, -1, -1, 0, 0, 0, 0, 0},
        {"pivoted onto the container's origin", -40.5, -60.25, 0.5, 0.25, 0, 0, 0, -1, -1},
        {"at the stage's origin", 0, 0, 1, 1, 0, 0, 0, 0, 0},
    };
    auto container = std::make_shared<vovuvuzo::Sprite>();
    container->setX(40);
    container->setY(60);
    stage->addChild(container);
    std::vector<vovuvuzo::VertexData> expectedQuads;
    const std::vector<std::pair<vovuvuzo::DisplayObjectContainer*, platform::Matrix>> parents = {
        {container.get(), container->transformationMatrix()}, {stage.get(), platform::Matrix()}};
    for (const auto& [parent, parentMatrix] : parents) {
        for (const Placement& placement : placements) {
            auto image = std::make_shared<Image>(atlas);
            image->setX(placement.x);
            image->setY(placement.y);
            image->setScaleX(placement.scaleX);
            image->setScaleY(placement.scaleY);
            image->setRotation(placement.rotation);
            image->setSkewX(placement.skewX);
            image->setSkewY(placement.skewY);
            image->setPivotX(placement.pivotX);
            image->setPivotY(placement.pivotY);
            parent->addChild(image);
            platform::Matrix modelView;
            vovuvuzo::MatrixUtil::prependMatrix(modelView, parentMatrix);
            vovuvuzo::MatrixUtil::prependMatrix(modelView, image->transformationMatrix());
            expectedQuads.push_back(generalMapping(*image, modelView, 1.0));
        }
    }
    const auto& context = dynamic_cast<RecordingContext3D&>(engine.context());
    const std::size_t firstDraw = context.draws().size();
    ASSERT_EQ(drawCallsOfFrame(engine), 1);
    expectQuadsDrawn(context, firstDraw, expectedQuads);
}

// Runs of images straight on the stage in which the state changes: each change starts a new batch
// exactly where it happens (a tinted batch takes untinted images, which it draws alike), and every
// quad keeps the bits of the general mapping at its alpha.
TEST_F(RenderSupportBatching, AChangeOfStateInARunOfImagesStartsANewBatchThere) {
    struct Look {
        bool otherTexture = false;
        double alpha = 1.0;
        const char* smoothing = "bilinear";
        const char* blendMode = "auto";
    };
    struct Run {
        const char* name;
        std::vector<Look> looks;
        int draws;
    };
    const Look same;
    const std::vector<Look> sameFull(QuadBatch::MAX_NUM_QUADS, same);
    std::vector<Look> overFull = sameFull;
    overFull.push_back(same);
    const std::vector<Run> runs = {
        {"one state", {same, same, same, same}, 1},
        {"another texture", {same, same, {.otherTexture = true}, same, same}, 3},
        {"another smoothing", {same, same, {.smoothing = "none"}, same, same}, 3},
        // The tinted batch the faded image starts takes the images at full alpha after it.
        {"alpha below 1 among full alphas", {same, same, {.alpha = 0.5}, same, same}, 2},
        {"full alphas among alphas below 1", {{.alpha = 0.5}, same, {.alpha = 0.25}, same}, 1},
        {"alpha below 1 throughout", {{.alpha = 0.5}, {.alpha = 0.25}, {.alpha = 0.75}}, 1},
        // Faded below the least alpha a vertex keeps, which they keep instead.
        {"alphas below the least a vertex keeps", {same, {.alpha = 0.0004}, {.alpha = 0.0001}, same}, 2},
        {"a blend mode of its own", {same, same, {.blendMode = "add"}, same, same}, 3},
        {"a full batch", sameFull, 1},
        {"one past a full batch", overFull, 2},
    };
    const auto other = Texture::fromColor(8, 8, 0xFF00FF00, false, 1);
    const auto& context = dynamic_cast<RecordingContext3D&>(engine.context());
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        stage->removeChildren();
        std::vector<vovuvuzo::VertexData> expectedQuads;
        const auto add = [&](const Look& look, double x) {
            auto image = std::make_shared<Image>(look.otherTexture ? other : atlas);
            image->setX(x);
            image->setY(x * 0.5);
            image->setAlpha(look.alpha);
            image->setSmoothing(look.smoothing);
            image->setBlendMode(look.blendMode);
            stage->addChild(image);
            expectedQuads.push_back(generalMapping(*image, image->transformationMatrix(), look.alpha));
        };
        for (std::size_t i = 0; i < run.looks.size(); ++i) add(run.looks[i], 1.5 + 3.25 * static_cast<double>(i % 97));
        const std::size_t firstDraw = context.draws().size();
        EXPECT_EQ(drawCallsOfFrame(engine), run.draws);
        expectQuadsDrawn(context, firstDraw, expectedQuads);
    }
}

// The same for matrices handed to a batch directly, which may hold negative zeros that no tree
// walk makes: a zero translation keeps the batch on the general mapping, whose sums decide the
// sign of a zero position. A NaN that turns or skews keeps it there too (no tree walk leaves a NaN
// in one corner of a matrix alone): the positions it reaches are NaN, as the general mapping has them.
TEST_F(RenderSupportBatching, BatchesWriteTheBitsOfTheGeneralMappingForGivenMatrices) {
    const std::vector<std::pair<const char*, platform::Matrix>> matrices = {
        {"translation", platform::Matrix(1, 0, 0, 1, 10.3, -20.7)},
        {"scale and translation", platform::Matrix(-1.5, 0, 0, 0.25, 3.5, 4.5)},
        {"rotation", platform::Matrix(0.6, 0.8, -0.8, 0.6, 1, 2)},
        {"mirror through negative zeros", platform::Matrix(-1, 0, 0, -1, -0.0, -0.0)},
        {"scale with negative zeros", platform::Matrix(-2, -0.0, -0.0, -3, -0.0, 5)},
        {"a turn by NaN", platform::Matrix(1.5, std::numeric_limits<double>::quiet_NaN(), 0, 2, 3.5, 4.5)},
        {"a skew by NaN", platform::Matrix(1.5, 0, std::numeric_limits<double>::quiet_NaN(), 2, 3.5, 4.5)},
    };
    const Image image(atlas);
    auto& context = dynamic_cast<RecordingContext3D&>(engine.context());
    for (const auto& [name, matrix] : matrices) {
        SCOPED_TRACE(name);
        QuadBatch batch;
        batch.addQuad(image, 1.0, atlas, image.smoothing(), &matrix, "normal");
        batch.renderCustom(platform::Matrix3D());
        const auto drawn = RecordingContext3D::vertexData(*context.draws().back().state.vertexBuffers[0].buffer);
        vovuvuzo::VertexData expected(4, true);
        image.drawnVertexData().copyTransformedTo(expected, 0, &matrix);
        for (std::size_t k = 0; k < expected.rawData().size(); ++k) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(drawn[k]),
                      std::bit_cast<std::uint32_t>(static_cast<float>(expected.rawData()[k])))
                << "value " << k;
        }
    }
}

// A batch that is only drawn leaves the colour of quads of one colour out of what it uploads. Its
// draws read what a batch that keeps its quads reads, whatever joins it and however it is drawn;
// one such batch is refilled for every case, as the render support's pooled batches are.
TEST_F(RenderSupportBatching, BatchesThatAreOnlyDrawnReadWhatReadableBatchesRead) {
    const platform::Matrix placement(1.5, 0, 0, 2, 10.25, 20.5);
    const auto white = std::make_shared<Image>(atlas);
    const auto shifted = std::make_shared<Image>(atlas);
    shifted->setX(7);
    const auto tinted = std::make_shared<Image>(atlas);
    tinted->setColor(0x80FF40);
    const auto faded = std::make_shared<Image>(atlas);
    faded->setAlpha(0.25);
    QuadBatch joining;
    joining.addQuad(*white, 1.0, atlas, white->smoothing(), nullptr, "normal");
    QuadBatch tintedJoining;
    tintedJoining.addQuad(*tinted, 1.0, atlas, tinted->smoothing(), nullptr, "normal");
    QuadBatch fadedJoining;
    fadedJoining.addQuad(*white, 1.0, atlas, white->smoothing(), nullptr, "normal");
    fadedJoining.setAlpha(0.5);
    struct Case {
        const char* name;
        std::vector<std::pair<std::shared_ptr<Image>, double>> images;
        const QuadBatch* joins;
        bool forceTinted;
        double drawAlpha;
    };
    const std::vector<Case> cases = {
        {"white images", {{white, 1.0}, {shifted, 1.0}}, nullptr, false, 1.0},
        {"white images, tinted by force", {{white, 1.0}, {shifted, 1.0}}, nullptr, true, 1.0},
        {"white images drawn at an alpha", {{white, 1.0}, {shifted, 1.0}}, nullptr, false, 0.5},
        {"a tinted image after white ones", {{white, 1.0}, {shifted, 1.0}, {tinted, 1.0}}, nullptr, true, 1.0},
        {"a faded image after a white one", {{white, 1.0}, {faded, 1.0}}, nullptr, true, 0.5},
        {"a white image at a parent alpha after a white one", {{white, 1.0}, {shifted, 0.5}}, nullptr, true, 1.0},
        {"a batch after a white image", {{shifted, 1.0}}, &joining, true, 1.0},
        {"a tinted batch after a white image", {{shifted, 1.0}}, &tintedJoining, true, 1.0},
        {"a faded batch after a white image", {{shifted, 1.0}}, &fadedJoining, true, 1.0},
        {"a tinted image first", {{tinted, 1.0}, {white, 1.0}}, nullptr, false, 1.0},
        {"tinted images alone", {{tinted, 1.0}, {tinted, 1.0}}, nullptr, false, 1.0},
        {"faded images alone drawn at an alpha", {{faded, 1.0}, {faded, 1.0}}, nullptr, true, 0.3},
        {"faded images at two parent alphas", {{faded, 1.0}, {faded, 0.5}}, nullptr, true, 1.0},
        {"white images again", {{white, 1.0}, {shifted, 1.0}}, nullptr, true, 1.0},
    };
    auto& context = dynamic_cast<RecordingContext3D&>(engine.context());
    QuadBatch drawnOnly(QuadBatch::Contents::DrawnOnly);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QuadBatch readable;
        drawnOnly.reset();
        for (QuadBatch* const batch : {&drawnOnly, &readable}) {
            batch->setForceTinted(test.forceTinted);
            for (const auto& [image, alpha] : test.images) {
                batch->addQuad(*image, alpha, atlas, image->smoothing(), &placement, "normal");
            }
            if (test.joins) batch->addQuadBatch(*test.joins, 1.0, &placement, "normal");
            batch->renderCustom(platform::Matrix3D(), test.drawAlpha);
        }
        const auto& draws = context.draws();
        ASSERT_GE(draws.size(), 2u);
        const int numVertices = readable.numQuads() * 4;
        EXPECT_EQ(draws[draws.size() - 2].state.program, draws.back().state.program);
        EXPECT_EQ(bitsOf(attributesRead(draws[draws.size() - 2], numVertices)),
                  bitsOf(attributesRead(draws.back(), numVertices)));
    }
}

TEST(RenderSupportProfiles, PooledBatchesTintEverythingExceptOnBaselineProfiles) {
    for (const auto& [profile, program] : std::vector<std::pair<std::string, std::string>>{
             {"baselineConstrained", "QB_i.0"}, {"baseline", "QB_i.0"}, {"standard", "QB_i.1"}}) {
        SCOPED_TRACE(profile);
        TestEngine engine(RecordingContext3D::provider(), profile);
        // The pool's first batch is made with the engine, before it knows its profile; the second
        // once it does.
        engine.engine().stage()->addChild(std::make_shared<Image>(Texture::fromColor(8, 8, 0xFFFFFFFF, false, 1)));
        engine.engine().stage()->addChild(std::make_shared<Quad>(8, 8, 0xFF0000));
        engine.engine().stage()->addChild(std::make_shared<Image>(Texture::fromColor(8, 8, 0xFFFFFFFF, false, 1)));
        ASSERT_EQ(drawCallsOfFrame(engine), 3);
        const auto& draws = dynamic_cast<RecordingContext3D&>(engine.context()).draws();
        EXPECT_EQ(draws[draws.size() - 3].state.program, engine.engine().getProgram(program)) << "first batch";
        EXPECT_EQ(draws.back().state.program, engine.engine().getProgram(program)) << "third batch";
    }
}

}  // namespace
