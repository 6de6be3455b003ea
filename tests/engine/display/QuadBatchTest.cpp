/*
 * Unit tests of QuadBatch, most of them on a recording context that keeps every draw together with
 * the state bound for it. They check capacity growth and limits, how added quads are transformed
 * and faded, and that the vertex buffer a draw reads matches the batch's vertex data after each
 * kind of change. Further tests cover the state-change rules, the program names, what one draw
 * binds, and drawing after a disposed texture or a lost context.
 */
#include "engine/display/QuadBatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/textures/SubTexture.h"
#include "engine/textures/Texture.h"
#include "platform/geom/Matrix3D.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/util/Error.h"
#include "support/SizedTexture.h"
#include "support/TestEngine.h"

namespace {

using platform::Rectangle;
using platform::RecordingContext3D;
using testsupport::SizedTexture;
using testsupport::TestEngine;
using vovuvuzo::Image;
using vovuvuzo::Quad;
using vovuvuzo::QuadBatch;
using vovuvuzo::SubTexture;
using vovuvuzo::Texture;

RecordingContext3D& recording(const TestEngine& engine) {
    // The test engine's context must be a RecordingContext3D; the reference dynamic_cast throws
    // std::bad_cast otherwise.
    return dynamic_cast<RecordingContext3D&>(engine.context());
}

// A batch whose vertex data a test may read.
class ReadableBatch : public QuadBatch {
public:
    using QuadBatch::mVertexData;
};

// The 32-bit values the batch's last draw read from its vertex buffer, one per number of its used quads.
std::vector<float> uploadedVertices(const TestEngine& engine, QuadBatch& batch) {
    // Drawing uploads the batch, and the recording then holds that upload as vertex buffer 0 of
    // its last draw.
    batch.renderCustom(platform::Matrix3D());
    const auto& buffer = *recording(engine).draws().back().state.vertexBuffers[0].buffer;
    const auto values = RecordingContext3D::vertexData(buffer);
    // Each quad has 4 vertices of 8 values, hence 32 per quad: two quads give 64 values.
    return {values.begin(), values.begin() + static_cast<std::ptrdiff_t>(batch.numQuads()) * 32};
}

std::vector<float> asFloats(const vovuvuzo::VertexData& data, int numQuads) {
    const auto numbers = data.rawData();
    // The same cut of the batch's own vertex data, so it can be compared with uploadedVertices.
    return {numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(numQuads) * 32};
}

// Passes only when action throws a platform::Error with exactly this text; other exception types
// are not caught here.
void expectErrorText(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no error, expected \"" << message << "\"";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.what(), message);
    }
}

TEST(QuadBatchTest, ANewBatchIsEmptyAndDrawsNothing) {
    TestEngine engine;
    QuadBatch batch;
    EXPECT_EQ(batch.capacity(), 0);
    EXPECT_EQ(batch.numQuads(), 0);
    EXPECT_EQ(batch.texture(), nullptr);
    EXPECT_FALSE(batch.tinted());
    EXPECT_TRUE(batch.premultipliedAlpha());
    recording(engine).clearCalls();
    // With no quads there are no buffers, and the render makes no context call at all.
    batch.renderCustom(platform::Matrix3D());
    EXPECT_TRUE(recording(engine).calls().empty()) << "no buffers, no draw";
}

TEST(QuadBatchTest, CapacityGrowsByDoublingUpToTheLimit) {
    QuadBatch batch;
    const Quad quad(10, 10);
    batch.addQuad(quad);
    // The first quad gives a capacity of 16, and the 17th doubles it to 32.
    EXPECT_EQ(batch.capacity(), 16);
    for (int i = 1; i < 17; ++i) batch.addQuad(quad);
    EXPECT_EQ(batch.capacity(), 32) << "the 17th quad doubles the capacity";
    batch.setCapacity(8192);
    while (batch.numQuads() < 8192) batch.addQuad(quad);
    // Doubling past 8192 would give 16384, one more than MAX_NUM_QUADS, so the capacity stops at
    // 16383.
    batch.addQuad(quad);
    EXPECT_EQ(batch.capacity(), QuadBatch::MAX_NUM_QUADS) << "after 8192 the capacity stops at 16383";
    while (batch.numQuads() < QuadBatch::MAX_NUM_QUADS) batch.addQuad(quad);
    // At the limit, adding a quad or a batch throws, and the count stays at MAX_NUM_QUADS.
    expectErrorText([&] { batch.addQuad(quad); }, "Exceeded maximum number of quads!");
    EXPECT_EQ(batch.numQuads(), QuadBatch::MAX_NUM_QUADS);
    expectErrorText([&] { batch.addQuadBatch(batch); }, "Exceeded maximum number of quads!");
}

TEST(QuadBatchTest, SettingTheCapacityDropsClampsAndRefusesZero) {
    QuadBatch batch;
    const Quad quad(10, 10);
    for (int i = 0; i < 10; ++i) batch.addQuad(quad);
    // Shrinking the capacity below the count drops the quads past it: 10 quads cut to 5.
    batch.setCapacity(5);
    EXPECT_EQ(batch.numQuads(), 5);
    batch.setCapacity(20000);
    EXPECT_EQ(batch.capacity(), QuadBatch::MAX_NUM_QUADS);
    // A capacity of 0 throws and leaves the old capacity in place.
    expectErrorText([&] { batch.setCapacity(0); }, "Capacity must be > 0");
    EXPECT_EQ(batch.capacity(), QuadBatch::MAX_NUM_QUADS);
}

TEST(QuadBatchTest, AddedQuadsAreTransformedAndTheirAlphaScaled) {
    QuadBatch batch;
    const auto quad = std::make_shared<Quad>(10, 20, 0xFF0000);
    quad->setX(5);
    quad->setAlpha(0.5);
    // The red colour makes the batch tinted. The quad's alpha 0.5 times the parent alpha 0.5 gives
    // 0.25.
    batch.addQuad(*quad, 0.5);
    EXPECT_TRUE(batch.tinted());
    EXPECT_EQ(batch.getQuadBounds(0), Rectangle(5, 0, 10, 20)) << "the quad's own transformation without a matrix";
    EXPECT_DOUBLE_EQ(batch.getQuadAlpha(0), 0.25);
    // Scale 2 and a move of 100: the 10 x 20 quad becomes (100, 0, 20, 40), and its own x of 5 is
    // ignored.
    const platform::Matrix moved(2, 0, 0, 2, 100, 0);
    batch.addQuad(*quad, 1.0, nullptr, {}, &moved);
    EXPECT_EQ(batch.getQuadBounds(1), Rectangle(100, 0, 20, 40)) << "the given matrix replaces the quad's own";

    QuadBatch merged;
    merged.addQuadBatch(batch, 1.0);
    EXPECT_EQ(merged.capacity(), 2) << "a batch grows to exactly what the added batch needs";
    EXPECT_EQ(merged.getQuadBounds(1), Rectangle(100, 0, 20, 40));

    const auto copy = batch.clone();
    EXPECT_EQ(copy->numQuads(), 2);
    EXPECT_EQ(copy->capacity(), 2);
    EXPECT_EQ(copy->getQuadBounds(1), Rectangle(100, 0, 20, 40));
}

TEST(QuadBatchTest, TheGpuGetsTheVertexDataAsFloatsAfterEveryChange) {
    TestEngine engine;
    const auto texture = Texture::fromColor(8, 8, 0xFFFFFFFF, false, 1);
    const auto image = std::make_shared<Image>(texture);
    image->setX(3.3);
    const auto quad = std::make_shared<Quad>(10, 20, 0x336699);
    quad->setAlpha(0.7);
    const platform::Matrix skewed(1.5, 0.25, -0.5, 2, 7.1, -3.9);
    QuadBatch faded;
    // One faded, skewed quad, used as the source for the case that adds a whole batch.
    faded.addQuad(*quad, 0.5, nullptr, {}, &skewed);
    struct Case {
        const char* change;
        std::function<void(ReadableBatch&)> apply;
    };
    const Case cases[] = {
        {"quads added", [](ReadableBatch&) {}},
        {"a quad added at a parent alpha", [&](ReadableBatch& b) { b.addQuad(*quad, 0.3, nullptr, {}, &skewed); }},
        {"a batch added through a matrix", [&](ReadableBatch& b) { b.addQuadBatch(faded, 0.6, &skewed); }},
        {"a slot overwritten", [&](ReadableBatch& b) { b.setQuad(1, *image); }},
        {"a quad transformed", [&](ReadableBatch& b) { b.transformQuad(0, skewed); }},
        {"a quad's colour", [](ReadableBatch& b) { b.setQuadColor(1, 0x123456); }},
        {"a quad's alpha", [](ReadableBatch& b) { b.setQuadAlpha(0, 0.4); }},
        {"a vertex colour", [](ReadableBatch& b) { b.setVertexColor(1, 2, 0xABCDEF); }},
        {"a vertex alpha", [](ReadableBatch& b) { b.setVertexAlpha(0, 3, 0.2); }},
        {"the capacity cut", [](ReadableBatch& b) { b.setCapacity(1); }},
    };
    // Each case starts from a fresh batch with two quads, applies one change, and checks that the
    // next draw uploads exactly the batch's floats.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.change);
        ReadableBatch batch;
        batch.setForceTinted(true);
        batch.addQuad(*quad, 1.0, nullptr, {}, &skewed, "normal");
        batch.addQuad(*image, 0.8, nullptr, {}, &skewed);
        // A first upload before the change, so the check proves the change itself is sent again,
        // not just the first fill.
        uploadedVertices(engine, batch);
        each.apply(batch);
        EXPECT_EQ(uploadedVertices(engine, batch), asFloats(batch.mVertexData, batch.numQuads()));
    }
    ReadableBatch source;
    source.addQuad(*quad, 1.0, nullptr, {}, &skewed, "normal");
    // The clone is drawn without having been drawn before, so its buffers come only from the
    // copied data.
    const auto copy = source.clone();
    EXPECT_EQ(uploadedVertices(engine, *copy), asFloats(source.mVertexData, 1)) << "a clone draws what it copied";
}

TEST(QuadBatchTest, StateChangeRules) {
    const auto atlas = std::make_shared<SizedTexture>(64, 64);
    const Rectangle left(0, 0, 32, 64);
    const Rectangle right(32, 0, 32, 64);
    const auto regionA = std::make_shared<SubTexture>(atlas, &left);
    const auto regionB = std::make_shared<SubTexture>(atlas, &right);
    const auto otherTexture = std::make_shared<SizedTexture>(64, 64);

    QuadBatch empty;
    // An empty batch accepts any state, even a count of 99999.
    EXPECT_FALSE(empty.isStateChange(true, 0.3, otherTexture, "none", "add", 99999)) << "an empty batch takes anything";

    // Sized textures have no GPU texture; different bases are covered by the render support's tests.
    QuadBatch images;
    // The base state: one untinted image of the left region at alpha 1, bilinear and "normal".
    images.addImage(Image(regionA), 1.0, nullptr, "normal");
    struct Case {
        const char* name;
        bool tinted;
        double alpha;
        std::shared_ptr<Texture> texture;
        const char* smoothing;
        const char* blendMode;
        int count;
        bool change;
    };
    const std::vector<Case> cases = {
        {"same atlas, same state", false, 1.0, regionB, "bilinear", "normal", 1, false},
        {"other smoothing", false, 1.0, regionB, "none", "normal", 1, true},
        {"tinted newcomer", true, 1.0, regionB, "bilinear", "normal", 1, true},
        {"parent alpha", false, 0.5, regionB, "bilinear", "normal", 1, true},
        {"other blend mode", false, 1.0, regionB, "bilinear", "add", 1, true},
        {"untextured after textured", false, 1.0, nullptr, "", "normal", 1, true},
        {"too many quads", false, 1.0, regionB, "bilinear", "normal", QuadBatch::MAX_NUM_QUADS, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(images.isStateChange(each.tinted, each.alpha, each.texture, each.smoothing, each.blendMode, each.count),
                  each.change);
    }

    QuadBatch quads;
    quads.addQuad(Quad(10, 10, 0xFF0000), 1.0, nullptr, {}, nullptr, "normal");
    // A batch of untextured quads accepts tint and parent alpha, but not another blend mode or a
    // texture.
    EXPECT_FALSE(quads.isStateChange(true, 0.2, nullptr, "", "normal")) << "untextured quads ignore tint and alpha";
    EXPECT_TRUE(quads.isStateChange(false, 1.0, nullptr, "", "multiply"));
    EXPECT_TRUE(quads.isStateChange(false, 1.0, regionA, "bilinear", "normal"));
}

TEST(QuadBatchTest, ProgramNames) {
    struct Case {
        bool tinted, mipMap, repeat;
        const char* format;
        const char* smoothing;
        const char* name;
    };
    const Case cases[] = {
        {false, true, false, "bgra", "bilinear", "QB_i.2"},
        {true, true, false, "bgra", "bilinear", "QB_i.3"},
        {true, false, false, "bgra", "none", "QB_i.9"},
        {false, true, true, "compressedAlpha", "trilinear", "QB_i.56"},
        {false, false, false, "bgra", "bilinear", "QB_i.0"},
    };
    // Each case fixes the name for one combination of flags, format and smoothing; draws look
    // their program up by this name.
    for (const Case& each : cases) {
        EXPECT_EQ(QuadBatch::getImageProgramName(each.tinted, each.mipMap, each.repeat, each.format, each.smoothing),
                  each.name);
    }
}

TEST(QuadBatchTest, OneDrawCallWithTheProgramAndConstantsOfItsState) {
    TestEngine engine;
    auto& context = recording(engine);
    const auto texture = Texture::fromColor(8, 8, 0xFFFFFFFF, false, 1);
    QuadBatch batch;
    // Three images of one texture make one draw of 6 triangles, two per quad.
    for (int i = 0; i < 3; ++i) batch.addImage(Image(texture), 1.0, nullptr, "normal");
    context.clearCalls();
    const std::size_t drawsBefore = context.draws().size();
    batch.renderCustom(platform::Matrix3D(), 1.0);
    ASSERT_EQ(context.draws().size(), drawsBefore + 1);
    const auto& draw = context.draws().back();
    EXPECT_EQ(draw.numTriangles, 6);
    EXPECT_EQ(draw.state.program, engine.engine().getProgram("QB_i.0")) << "untinted, no mipmaps, bilinear";
    EXPECT_EQ(draw.state.vertexBuffers[1].buffer, nullptr) << "untinted images read no colours";
    EXPECT_EQ(draw.state.textures[0], texture->base());

    // A parent alpha of 0.5 switches to the tinted program and binds colours. Because the colours
    // are premultiplied, all four constants become 0.5.
    batch.renderCustom(platform::Matrix3D(), 0.5);
    const auto& faded = context.draws().back();
    EXPECT_EQ(faded.state.program, engine.engine().getProgram("QB_i.1")) << "a parent alpha needs the tinted program";
    EXPECT_NE(faded.state.vertexBuffers[1].buffer, nullptr);
    const std::vector<float> premultiplied(faded.state.vertexConstants.begin(), faded.state.vertexConstants.begin() + 4);
    EXPECT_EQ(premultiplied, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));

    QuadBatch straight;
    // The trailing false builds a quad whose colours are straight, not premultiplied, so the
    // parent alpha scales only the fourth constant.
    straight.addQuad(Quad(4, 4, 0xFFFFFF, false), 1.0, nullptr, {}, nullptr, "normal");
    straight.renderCustom(platform::Matrix3D(), 0.5);
    const auto& straightDraw = context.draws().back();
    EXPECT_EQ(straightDraw.state.program, engine.engine().getProgram("QB_q"));
    const std::vector<float> alphaOnly(straightDraw.state.vertexConstants.begin(),
                                       straightDraw.state.vertexConstants.begin() + 4);
    EXPECT_EQ(alphaOnly, (std::vector<float>{1.0f, 1.0f, 1.0f, 0.5f})) << "straight colours are scaled in alpha only";
    // After the draw the context's buffer and texture bindings are reset to null.
    EXPECT_EQ(context.state().vertexBuffers[0].buffer, nullptr) << "bindings are cleared after the draw";
    EXPECT_EQ(context.state().textures[0], nullptr);
}

TEST(QuadBatchTest, DisposedTexturesDrawNothing) {
    TestEngine engine;
    const auto texture = Texture::fromColor(8, 8, 0xFFFFFFFF, false, 1);
    QuadBatch batch;
    batch.addImage(Image(texture));
    // After its texture is disposed, the batch renders without adding a draw.
    texture->dispose();
    const std::size_t draws = recording(engine).draws().size();
    batch.renderCustom(platform::Matrix3D());
    EXPECT_EQ(recording(engine).draws().size(), draws);
}

TEST(QuadBatchTest, BuffersAreRebuiltAfterAContextLoss) {
    // Built before any test engine exists.
    QuadBatch madeWithoutEngine;
    madeWithoutEngine.addQuad(Quad(4, 4, 0x00FF00), 1.0, nullptr, {}, nullptr, "normal");
    TestEngine engine;
    QuadBatch batch;
    batch.addQuad(Quad(4, 4, 0x00FF00), 1.0, nullptr, {}, nullptr, "normal");
    batch.renderCustom(platform::Matrix3D());
    madeWithoutEngine.renderCustom(platform::Matrix3D());
    engine.loseContext();
    auto& context = recording(engine);
    context.clearCalls();
    madeWithoutEngine.renderCustom(platform::Matrix3D());
    EXPECT_EQ(context.drawCount(), 1) << "a batch that did not listen for the new context still draws";
    batch.renderCustom(platform::Matrix3D());
    ASSERT_EQ(context.drawCount(), 2) << "the batch draws on the new context without being refilled";
    const auto& buffer = *context.draws().back().state.vertexBuffers[0].buffer;
    EXPECT_TRUE(buffer.belongsTo(context));
    // Vertex 3 starts at index 3 * 8 = 24; it is the bottom right of the 4 x 4 quad, so its x is
    // 4.
    EXPECT_FLOAT_EQ(RecordingContext3D::vertexData(buffer)[3 * 8], 4.0f) << "vertex 3's x came back from the vertex data";
}

}  // namespace
