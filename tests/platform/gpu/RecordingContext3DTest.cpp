/*
 * Tests RecordingContext3D, a Context3D that records each operation with its arguments and each
 * draw with a snapshot of the state. It keeps buffer, texture and back-buffer contents in memory,
 * which tests read through static accessors. The tests cover the call log, constants and bindings
 * that persist across program switches, draws it refuses, checks on ranges and names, and texture
 * uploads from bitmaps and ATF data. They also cover profile limits, lost contexts and
 * asynchronous upload events. Scene prepares a ready-to-draw setup and atf builds compressed test
 * data.
 */
#include "platform/gpu/RecordingContext3D.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "AgalWriter.h"
#include "platform/app/MainLoop.h"
#include "platform/gpu/Context3DBlendFactor.h"
#include "platform/media/BitmapData.h"
#include "platform/util/Error.h"
#include "platform/util/Listener.h"

namespace recordingcontext3dtest {

namespace {

using namespace agal;
using platform::BitmapData;
using platform::RecordingContext3D;

// Colour program: position through the matrix in vc0..vc3, colour from va1.
std::shared_ptr<platform::Program3D> colourProgram(platform::Context3D& context) {
    auto program = context.createProgram();
    // The program reads va0 and va1, so a draw needs both attributes bound.
    program->upload(vertex().op(AgalOpcode::M44, op(), va(0), vc(0)).op(AgalOpcode::Mov, v(0), va(1)).bytes(),
                    fragment().op(AgalOpcode::Mov, oc(), v(0)).bytes());
    return program;
}

std::shared_ptr<platform::Program3D> textureProgram(platform::Context3D& context) {
    auto program = context.createProgram();
    // Uses va0 as texture coordinates and samples fs0 with the default sampler, so a draw needs a
    // texture in slot 0.
    program->upload(vertex().op(AgalOpcode::Mov, op(), va(0)).op(AgalOpcode::Mov, v(0), va(0)).bytes(),
                    fragment().tex(oc(), v(0), {}).bytes());
    return program;
}

// A context with a back buffer, a colour program, one quad in a vertex buffer bound at va0/va1
// and its index buffer: ready to draw.
struct Scene {
    Scene() {
        // 8x8 with depth and stencil; clear and present refuse to run before this.
        context.configureBackBuffer(8, 8, 0, true);
        program = colourProgram(context);
        // Four vertices of six values: a float2 position at value 0 and a float4 colour at value
        // 2, all 24 values set to 0.5.
        vertices = context.createVertexBuffer(4, 6);
        vertices->uploadFromVector(std::vector<double>(24, 0.5), 0, 4);
        indices = context.createIndexBuffer(6);
        // Two triangles over vertices 0..3; 3 is the highest index this vertex buffer allows.
        indices->uploadFromVector(std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}, 0, 6);
        context.setProgram(program);
        context.setVertexBufferAt(0, vertices, 0, "float2");
        context.setVertexBufferAt(1, vertices, 2, "float4");
    }

    RecordingContext3D context;
    std::shared_ptr<platform::Program3D> program;
    std::shared_ptr<platform::VertexBuffer3D> vertices;
    std::shared_ptr<platform::IndexBuffer3D> indices;
};

// Passes only if action throws an E whose message contains fragment; a normal return is a failure,
// and an exception of another type is not caught here.
template <class E>
void expectThrows(const std::function<void()>& action, const std::string& fragment) {
    try {
        action();
        ADD_FAILURE() << "nothing thrown";
    } catch (const E& error) {
        EXPECT_NE(std::string(error.what()).find(fragment), std::string::npos) << error.what();
    }
}

TEST(RecordingContext3DTest, RecordsEveryOperationWithItsArguments) {
    RecordingContext3D context;
    context.configureBackBuffer(32, 16, 0, true);
    context.setBlendFactors(platform::Context3DBlendFactor::ONE,
                            platform::Context3DBlendFactor::ONE_MINUS_SOURCE_ALPHA);
    // The width 3.5 shows that fractional numbers are logged without rounding.
    const platform::Rectangle scissor(1, 2, 3.5, 4);
    context.setScissorRectangle(&scissor);
    // A null rectangle is logged as "null", as is the vertex buffer unbinding below.
    context.setScissorRectangle(nullptr);
    auto buffer = context.createVertexBuffer(4, 8);
    // The buffer appears in the log as #1 rather than as an address.
    context.setVertexBufferAt(2, buffer, 6, "float2");
    context.setVertexBufferAt(2, nullptr);
    context.setProgramConstantsFromVector("vertex", 0, std::vector<double>{0.5, 0.5, 0.5, 1}, 1);
    context.clear(1, 0, 0, 1);
    context.present();

    // Defaulted arguments are logged too: createVertexBuffer gets staticDraw, configureBackBuffer
    // a trailing false, and clear its last three values 1, 0, 7.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"configureBackBuffer", "32, 16, 0, true, false"},
        {"setBlendFactors", "one, oneMinusSourceAlpha"},
        {"setScissorRectangle", "(1, 2, 3.5, 4)"},
        {"setScissorRectangle", "null"},
        {"createVertexBuffer", "4, 8, staticDraw"},
        {"setVertexBufferAt", "2, #1, 6, float2"},
        {"setVertexBufferAt", "2, null"},
        {"setProgramConstantsFromVector", "vertex, 0, [0.5, 0.5, 0.5, 1], 1"},
        {"clear", "1, 0, 0, 1, 1, 0, 7"},
        {"present", ""},
    };
    // ASSERT so the loop never indexes past the recorded calls.
    ASSERT_EQ(context.calls().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i));
        EXPECT_EQ(context.calls()[i].operation, expected[i].first);
        EXPECT_EQ(context.calls()[i].arguments, expected[i].second);
    }
    // present is also counted apart from the log.
    EXPECT_EQ(context.presentCount(), 1);
}

TEST(RecordingContext3DTest, ConstantsBindingsAndTexturesAreContextStateThatSurvivesAProgramSwitch) {
    Scene scene;
    const std::array<double, 16> columnOrder = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Constants are set with no program bound, showing they belong to the context rather than to a
    // program.
    scene.context.setProgram(nullptr);
    scene.context.setProgramConstantsFromMatrix("vertex", 1, columnOrder, true);
    scene.context.setProgramConstantsFromVector("fragment", 27, std::vector<double>{0.25, 0.5, 0.75, 1.0});
    // Switching to another program and back must reset neither constants nor vertex buffer
    // bindings.
    auto other = colourProgram(scene.context);
    scene.context.setProgram(other);
    scene.context.setProgram(scene.program);
    scene.context.drawTriangles(scene.indices, 0, 2);

    ASSERT_EQ(scene.context.drawCount(), 1);
    // The draw record holds the state at the moment of the draw, with the index buffer and
    // triangle count.
    const auto& drawn = scene.context.draws()[0];
    EXPECT_EQ(drawn.state.program, scene.program);
    EXPECT_EQ(drawn.indexBuffer, scene.indices);
    EXPECT_EQ(drawn.numTriangles, 2);
    EXPECT_EQ(drawn.state.vertexBuffers[1].buffer, scene.vertices) << "bindings outlive program switches";
    // The offset counts values: the float4 colour starts at value 2 of each vertex.
    EXPECT_EQ(drawn.state.vertexBuffers[1].offset, 2);
    // Transposed, register 1 + i holds row i of the matrix: raw elements i, 4 + i, 8 + i, 12 + i.
    const std::array<float, 8> rows01 = {1, 5, 9, 13, 2, 6, 10, 14};
    // Register 1 begins at float index 4, so registers 1 and 2 occupy vertexConstants[4..11].
    for (std::size_t i = 0; i < rows01.size(); ++i)
        EXPECT_EQ(drawn.state.vertexConstants[4 + i], rows01[i]) << "value " << i;
    // Register 27 starts at float 108; its third value, at index 110, is 0.75.
    EXPECT_EQ(drawn.state.fragmentConstants[27 * 4 + 2], 0.75f) << "the last fragment register";
}

TEST(RecordingContext3DTest, NonTransposedMatricesFillRegistersWithColumns) {
    RecordingContext3D context;
    const std::array<double, 16> columnOrder = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    context.setProgramConstantsFromMatrix("vertex", 0, columnOrder, false);
    // Without transposing, the sixteen values fill registers 0..3 in the given order, so element i
    // is i + 1.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(context.state().vertexConstants[i], static_cast<float>(i + 1));
}

TEST(RecordingContext3DTest, DrawsThatCannotWorkAreRefused) {
    struct Case {
        const char* behaviour;
        std::function<void(Scene&)> setUp;
        std::function<void(Scene&)> draw;
        const char* message;
    };
    // Draws the whole index buffer, the default range.
    auto drawAll = [](Scene& scene) { scene.context.drawTriangles(scene.indices); };
    // The index case writes the value 4 at position 5, past the last vertex 3; the range cases
    // start at index 3, where 2 triangles need positions up to 8 of 6, or at -3.
    const Case cases[] = {
        {"no program", [](Scene& s) { s.context.setProgram(nullptr); }, drawAll, "program must be set"},
        {"a program never uploaded", [](Scene& s) { s.context.setProgram(s.context.createProgram()); }, drawAll,
         "program must be set"},
        {"an attribute the program reads is unbound", [](Scene& s) { s.context.setVertexBufferAt(1, nullptr); },
         drawAll, "va1"},
        {"an index beyond the vertex buffer",
         [](Scene& s) { s.indices->uploadFromVector(std::vector<std::uint32_t>{4}, 5, 1); }, drawAll,
         "Index 4 exceeds"},
        {"triangles past the index buffer", [](Scene&) {}, [](Scene& s) { s.context.drawTriangles(s.indices, 3, 2); },
         "leaves the index buffer"},
        {"a negative first index", [](Scene&) {}, [](Scene& s) { s.context.drawTriangles(s.indices, -3, 1); },
         "leaves the index buffer"},
        {"a sampled texture is unbound", [](Scene& s) { s.context.setProgram(textureProgram(s.context)); }, drawAll,
         "fs0"},
        {"the sampled texture is the render target",
         [](Scene& s) {
             auto texture = s.context.createTexture(4, 4, "bgra", true);
             s.context.setProgram(textureProgram(s.context));
             s.context.setTextureAt(0, texture);
             s.context.setRenderToTexture(texture);
         },
         drawAll, "render target"},
        {"a disposed vertex buffer", [](Scene& s) { s.vertices->dispose(); }, drawAll, "disposed"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.behaviour);
        // A fresh Scene for each case keeps one case's broken setup from leaking into the next.
        Scene scene;
        each.setUp(scene);
        expectThrows<platform::Error>([&] { each.draw(scene); }, each.message);
        // A refused draw must not be recorded.
        EXPECT_EQ(scene.context.drawCount(), 0);
    }
}

TEST(RecordingContext3DTest, DrawingNeedsAConfiguredBackBuffer) {
    RecordingContext3D context;
    expectThrows<platform::Error>([&] { context.clear(); }, "configureBackBuffer");
    expectThrows<platform::Error>([&] { context.present(); }, "configureBackBuffer");
}

TEST(RecordingContext3DTest, IndexValuesAbove65535AreRefusedAndNothingIsWritten) {
    RecordingContext3D context;
    auto indices = context.createIndexBuffer(3);
    // 65535 is the largest value that fits the 16-bit storage.
    indices->uploadFromVector(std::vector<std::uint32_t>{1, 2, 65535}, 0, 3);
    expectThrows<platform::RangeError>(
        [&] {
            // Only the middle value is out of range, yet the 7 before it must not be stored
            // either, so the whole vector is checked before anything is written.
            indices->uploadFromVector(std::vector<std::uint32_t>{7, 65536, 8}, 0, 3);
        },
        "65536 at position 1 exceeds 65535");
    const auto stored = RecordingContext3D::indexData(*indices);
    // The stored 16-bit values, widened into a vector for the comparison.
    EXPECT_EQ(std::vector<std::uint16_t>(stored.begin(), stored.end()), (std::vector<std::uint16_t>{1, 2, 65535}));
}

TEST(RecordingContext3DTest, UploadsWriteTheirRangeOnlyAndRefuseRangesOutsideTheBuffer) {
    RecordingContext3D context;
    auto vertices = context.createVertexBuffer(3, 2);
    // Three vertices of two values each: (1, 2), (3, 4), (5, 6).
    vertices->uploadFromVector(std::vector<double>{1, 2, 3, 4, 5, 6}, 0, 3);
    // Start vertex 1, count 1: only the first two values are used, so vertex 1 becomes (9, 9) and
    // the trailing 7, 7 are ignored.
    vertices->uploadFromVector(std::vector<double>{9, 9, 7, 7}, 1, 1);
    const auto stored = RecordingContext3D::vertexData(*vertices);
    EXPECT_EQ(std::vector<float>(stored.begin(), stored.end()), (std::vector<float>{1, 2, 9, 9, 5, 6}));
    // Start 2 with count 2 reaches vertex 3 of a three-vertex buffer.
    expectThrows<platform::RangeError>([&] { vertices->uploadFromVector(std::vector<double>(4), 2, 2); },
                                       "leaves the buffer");
    // Two vertices need four values; only three are given.
    expectThrows<platform::RangeError>([&] { vertices->uploadFromVector(std::vector<double>(3), 0, 2); },
                                       "fewer values");
    auto indices = context.createIndexBuffer(6);
    // Start 1 with count 6 ends at position 7, past six indices.
    expectThrows<platform::RangeError>([&] { indices->uploadFromVector(std::vector<std::uint32_t>(6), 1, 6); },
                                       "leaves the buffer");
}

TEST(RecordingContext3DTest, BitmapUploadsKeepTheLevelsTopLeftArea) {
    RecordingContext3D context;
    auto texture = context.createTexture(4, 2, "bgra", false);
    // 5x3 opaque blue, larger than the 4x2 level 0 on both axes, so the upload keeps only its
    // top-left 4x2.
    BitmapData large(5, 3, true, 0xFF0000FF);
    large.setPixel32(0, 0, 0x80FF0000);
    large.setPixel32(1, 1, 0xFF00FF00);
    large.setPixel32(4, 2, 0xFFFFFFFF);
    texture->uploadFromBitmapData(large, 0);
    const platform::RecordedImage* level0 = RecordingContext3D::textureLevel(*texture, 0);
    ASSERT_NE(level0, nullptr);
    EXPECT_EQ(level0->width, 4);
    EXPECT_EQ(level0->height, 2);
    // 0x80FF0000 has alpha 0x80, so red 0xFF scales to 0x80, giving 0x80800000.
    EXPECT_EQ(level0->pixel(0, 0), 0x80800000u) << "stored premultiplied";
    EXPECT_EQ(level0->pixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(level0->pixel(3, 1), 0xFF0000FFu) << "the bitmap's column 4 lies outside the level";

    // For a 4x2 texture, level 1 is 2x1 and level 2 is 1x1.
    texture->uploadFromBitmapData(BitmapData(2, 1), 1);
    texture->uploadFromBitmapData(BitmapData(1, 1), 2);
    EXPECT_EQ(RecordingContext3D::textureLevel(*texture, 2)->width, 1) << "4x2 has levels 4x2, 2x1, 1x1";
    // There is no level 3 because level 2 is already 1x1.
    expectThrows<platform::ArgumentError>([&] { texture->uploadFromBitmapData(BitmapData(1, 1), 3); }, "Mip level 3");
    // 3x2 is narrower than level 0's width of 4; bitmaps smaller than the level are refused, while
    // larger ones are cut.
    expectThrows<platform::ArgumentError>([&] { texture->uploadFromBitmapData(BitmapData(3, 2), 0); }, "smaller");

    auto compressed = context.createTexture(4, 4, "compressed", false);
    // A texture created as "compressed" refuses bitmap uploads.
    expectThrows<platform::IllegalOperationError>([&] { compressed->uploadFromBitmapData(large, 0); }, "compressed");
}

TEST(RecordingContext3DTest, ATopLeftUploadKeepsTheLevelsSizeAndClearsTheRest) {
    RecordingContext3D context;
    auto texture = context.createTexture(4, 2, "bgra", false);
    texture->uploadFromBitmapData(BitmapData(4, 2, true, 0xFFFFFFFF), 0);
    // Writes a 3x1 green area over level 0, which was filled with white.
    texture->uploadTopLeftFromBitmapData(BitmapData(3, 1, true, 0xFF00FF00));
    const platform::RecordedImage* level0 = RecordingContext3D::textureLevel(*texture, 0);
    ASSERT_NE(level0, nullptr);
    // The level stays 4x2 even though the bitmap is 3x1.
    EXPECT_EQ(level0->width, 4);
    EXPECT_EQ(level0->height, 2);
    EXPECT_EQ(level0->pixel(2, 0), 0xFF00FF00u);
    EXPECT_EQ(level0->pixel(3, 0), 0u) << "right of the bitmap";
    EXPECT_EQ(level0->pixel(0, 1), 0u) << "below the bitmap";
    // 5 is wider than the level's 4 pixels.
    expectThrows<platform::ArgumentError>([&] { texture->uploadTopLeftFromBitmapData(BitmapData(5, 1)); }, "larger");
}

TEST(RecordingContext3DTest, TextureSizesFollowTheProfile) {
    RecordingContext3D constrained("baselineConstrained");
    // 2048 is the largest side baselineConstrained accepts, and 1 is a power of two.
    EXPECT_NO_THROW(constrained.createTexture(2048, 1, "bgra", false));
    // 4096 exceeds the 2048 limit.
    expectThrows<platform::ArgumentError>([&] { constrained.createTexture(4096, 4, "bgra", false); }, "up to 2048");
    // 100 is not a power of two.
    expectThrows<platform::ArgumentError>([&] { constrained.createTexture(100, 64, "bgra", false); }, "powers of two");
    RecordingContext3D standard("standard");
    EXPECT_NO_THROW(standard.createTexture(4096, 4, "bgra", false));
    // On standard, rectangle textures keep any width, here 100.
    EXPECT_EQ(standard.createRectangleTexture(100, 60, "bgra", false)->width(), 100);
    // Rectangle textures accept only bgra.
    expectThrows<platform::ArgumentError>([&] { standard.createRectangleTexture(4, 4, "compressed", false); }, "bgra");
    // The static query reports no video texture support, and creating one throws.
    EXPECT_FALSE(platform::Context3D::supportsVideoTexture());
    expectThrows<platform::IllegalOperationError>([&] { standard.createVideoTexture(); }, "not supported");
}

TEST(RecordingContext3DTest, UnknownSettingNamesAreArgumentErrors) {
    RecordingContext3D context;
    // Each call passes one name outside its accepted set, such as "half" as a blend factor or
    // "rgba" as a texture format; every case must raise ArgumentError with ID 2008 and the same
    // message.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"blend factor", [&] { context.setBlendFactors("one", "half"); }},
        {"compare mode", [&] { context.setDepthTest(false, "sometimes"); }},
        {"stencil action", [&] { context.setStencilActions("frontAndBack", "equal", "incrementSaturated"); }},
        {"triangle face", [&] { context.setCulling("left"); }},
        {"program type", [&] { context.setProgramConstantsFromVector("pixel", 0, std::vector<double>(4)); }},
        {"vertex format", [&] { context.setVertexBufferAt(0, context.createVertexBuffer(1, 4), 0, "bytes4"); }},
        {"texture format", [&] { context.createTexture(4, 4, "rgba", false); }},
        {"buffer usage", [&] { context.createIndexBuffer(3, "streamDraw"); }},
    };
    for (const auto& [setting, call] : cases) {
        SCOPED_TRACE(setting);
        try {
            call();
            ADD_FAILURE() << "accepted";
        } catch (const platform::ArgumentError& error) {
            EXPECT_EQ(error.errorID(), 2008);
            EXPECT_NE(std::string(error.what()).find("must be one of the accepted values"), std::string::npos);
        }
    }
}

TEST(RecordingContext3DTest, RangesOfRegistersSlotsAndAttributesAreChecked) {
    RecordingContext3D context;
    auto buffer = context.createVertexBuffer(1, 4);
    expectThrows<platform::RangeError>(
        [&] { context.setProgramConstantsFromVector("fragment", 27, std::vector<double>(8)); }, "outside 0..27");
    expectThrows<platform::RangeError>(
        [&] { context.setProgramConstantsFromVector("vertex", 0, std::vector<double>(4), 2); }, "fewer than 2");
    expectThrows<platform::RangeError>([&] { context.setVertexBufferAt(8, buffer); }, "outside 0..7");
    // float3 at offset 2 ends at value 5 of a four-value vertex.
    expectThrows<platform::RangeError>([&] { context.setVertexBufferAt(0, buffer, 2, "float3"); }, "does not fit");
    expectThrows<platform::RangeError>([&] { context.setTextureAt(-1, nullptr); }, "outside 0..7");
    // 65536 vertices is more than the context accepts.
    expectThrows<platform::RangeError>([&] { context.createVertexBuffer(65536, 8); }, "vertices");
}

TEST(RecordingContext3DTest, ClearFillsTheCurrentTargetAndReadBackCopiesTheBackBuffer) {
    RecordingContext3D context;
    context.configureBackBuffer(4, 3, 0, false);
    // Opaque orange: 0.5 rounds to 0x80 in green, giving 0xFFFF8000.
    context.clear(1, 0.5, 0, 1);
    auto texture = context.createTexture(2, 2, "bgra", true);
    // The texture target gets its own clear while the back buffer keeps the orange.
    context.setRenderToTexture(texture);
    context.clear(0, 0, 1, 0.5);
    context.setRenderToBackBuffer();
    // The texture clear is stored as blue 0xFF with alpha 0x80, i.e. 0x800000FF.
    EXPECT_EQ(RecordingContext3D::textureLevel(*texture, 0)->pixel(1, 1), 0x800000FFu);

    // 6x2 opaque black: wider than the 4x3 back buffer but shorter, so only part of it is
    // overwritten.
    BitmapData opaque(6, 2, false, 0xFF000000);
    context.drawToBitmapData(opaque);
    // Index 3 is pixel (3, 0), inside the back buffer, so it holds the orange clear.
    EXPECT_EQ(opaque.pixels()[3], 0xFFFF8000u);
    EXPECT_EQ(opaque.pixels()[5], 0xFF000000u) << "outside the back buffer the bitmap keeps its pixels";
}

TEST(RecordingContext3DTest, ALostContextMakesItselfAndItsObjectsInert) {
    Scene scene;
    auto texture = scene.context.createTexture(4, 4, "bgra", false);
    // loseContext disposes the context and every object made from it.
    scene.context.loseContext();

    EXPECT_EQ(scene.context.driverInfo(), "Disposed");
    EXPECT_TRUE(texture->isDisposed());
    EXPECT_NO_THROW(texture->dispose()) << "disposing a dead object is harmless";
    EXPECT_NO_THROW(scene.context.dispose());
    // Every use must throw platform::Error with ID 3694, whether it is an upload, a clear, a draw
    // or a create.
    const std::pair<const char*, std::function<void()>> uses[] = {
        {"texture upload", [&] { texture->uploadFromBitmapData(BitmapData(4, 4), 0); }},
        {"vertex upload", [&] { scene.vertices->uploadFromVector(std::vector<double>(24), 0, 4); }},
        {"program upload", [&] { scene.program->upload(vertex().bytes(), fragment().bytes()); }},
        {"clear", [&] { scene.context.clear(); }},
        {"draw", [&] { scene.context.drawTriangles(scene.indices); }},
        {"create", [&] { scene.context.createTexture(4, 4, "bgra", false); }},
    };
    for (const auto& [use, call] : uses) {
        SCOPED_TRACE(use);
        try {
            call();
            ADD_FAILURE() << "worked on a lost context";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.errorID(), 3694) << error.what();
        }
    }
}

TEST(RecordingContext3DTest, ObjectsOfAnotherContextAreRefused) {
    RecordingContext3D first;
    RecordingContext3D second;
    auto texture = first.createTexture(4, 4, "bgra", false);
    // A texture belongs to the context that created it; the second context refuses it both for
    // sampling and as a render target.
    expectThrows<platform::Error>([&] { second.setTextureAt(0, texture); }, "different Context3D");
    expectThrows<platform::Error>([&] { second.setRenderToTexture(texture); }, "different Context3D");
}

// An ATF buffer with the extended header (version 2) holding raw DXT levels of a square texture.
std::vector<std::uint8_t> atf(std::uint8_t format, int log2Size, int levels, std::size_t blockBytes) {
    // The signature and fixed header bytes come first; the last four are the format, log2Size
    // twice and the number of levels.
    std::vector<std::uint8_t> bytes = {'A',
                                       'T',
                                       'F',
                                       0,
                                       0,
                                       0,
                                       0xFF,
                                       2,
                                       0,
                                       0,
                                       0,
                                       0,
                                       format,
                                       static_cast<std::uint8_t>(log2Size),
                                       static_cast<std::uint8_t>(log2Size),
                                       static_cast<std::uint8_t>(levels)};
    // Appends one block: a 4-byte big-endian length, then length copies of fill.
    auto block = [&](std::size_t length, std::uint8_t fill) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(length >> shift));
        bytes.insert(bytes.end(), length, fill);
    };
    for (int level = 0; level < levels; ++level) {
        // Side of this level, at least 1: log2Size 3 gives 8, 4, 2 and 1 over levels 0..3.
        const int size = std::max(1, (1 << log2Size) >> level);
        // Data comes in 4x4 blocks: a side of 8 needs 2 blocks, and sides below 4 still need 1.
        const std::size_t blocks = static_cast<std::size_t>(std::max(1, (size + 3) / 4));
        // Only the first block of a level carries data, filled with level + 1 so the levels can be
        // told apart; two empty blocks follow.
        block(blocks * blocks * blockBytes, static_cast<std::uint8_t>(level + 1));
        block(0, 0);
        block(0, 0);
    }
    return bytes;
}

TEST(RecordingContext3DTest, CompressedUploadsTakeRawDxtLevelsOnly) {
    RecordingContext3D context;
    auto dxt1 = context.createTexture(8, 8, "compressed", false);
    // Format 3, 8x8, four levels of 8-byte blocks.
    dxt1->uploadCompressedTextureFromByteArray(atf(3, 3, 4, 8), 0);
    ASSERT_NE(RecordingContext3D::textureLevel(*dxt1, 3), nullptr);
    EXPECT_EQ(RecordingContext3D::textureLevel(*dxt1, 0)->compressed.size(), 32u) << "8x8 is 2x2 blocks of 8 bytes";
    EXPECT_EQ(RecordingContext3D::textureLevel(*dxt1, 3)->compressed.front(), 4) << "level 3 is the fourth block";

    auto dxt5 = context.createTexture(4, 4, "compressedAlpha", false);
    // Three leading zero bytes, skipped by passing offset 3.
    std::vector<std::uint8_t> offsetData(3, 0);
    const auto data = atf(5, 2, 1, 16);
    offsetData.insert(offsetData.end(), data.begin(), data.end());
    dxt5->uploadCompressedTextureFromByteArray(offsetData, 3);
    EXPECT_EQ(RecordingContext3D::textureLevel(*dxt5, 0)->compressed.size(), 16u);

    expectThrows<platform::IllegalOperationError>(
        [&] { dxt1->uploadCompressedTextureFromByteArray(atf(2, 3, 1, 8), 0); }, "format 2 is not supported");
    // 0x83 is refused with a message naming cube.
    auto cube = atf(0x83, 3, 1, 8);
    expectThrows<platform::IllegalOperationError>([&] { dxt1->uploadCompressedTextureFromByteArray(cube, 0); }, "cube");
    // Format 5 data is refused by a "compressed" texture, though compressedAlpha took it above.
    expectThrows<platform::ArgumentError>([&] { dxt1->uploadCompressedTextureFromByteArray(atf(5, 3, 1, 16), 0); },
                                          "format");
    // log2Size 2 describes 4x4 data for an 8x8 texture.
    expectThrows<platform::ArgumentError>([&] { dxt1->uploadCompressedTextureFromByteArray(atf(3, 2, 1, 8), 0); },
                                          "size");
    auto cut = atf(3, 3, 2, 8);
    // Removing the last 6 bytes cuts into the empty-block length prefixes of level 1.
    cut.resize(cut.size() - 6);
    expectThrows<platform::ArgumentError>([&] { dxt1->uploadCompressedTextureFromByteArray(cut, 0); },
                                          "Invalid ATF data");
    // 16-byte blocks give 64 bytes where an 8x8 format-3 level takes 32.
    expectThrows<platform::ArgumentError>([&] { dxt1->uploadCompressedTextureFromByteArray(atf(3, 3, 1, 16), 0); },
                                          "wrong size");
    // A bgra texture refuses ATF data.
    expectThrows<platform::IllegalOperationError>(
        [&] { context.createTexture(8, 8, "bgra", false)->uploadCompressedTextureFromByteArray(atf(3, 3, 1, 8), 0); },
        "compressed");
}

TEST(RecordingContext3DTest, AsynchronousCompressedUploadsAnnounceReadinessOnALaterTurn) {
    RecordingContext3D context;
    auto texture = context.createTexture(4, 4, "compressed", false);
    int ready = 0;
    // Counts TEXTURE_READY events on this texture.
    texture->addEventListener(platform::TextureBase::TEXTURE_READY,
                              platform::Listener<platform::NativeEvent&>::of([&] { ++ready; }));
    // The third argument requests the asynchronous path.
    texture->uploadCompressedTextureFromByteArray(atf(3, 2, 1, 8), 0, true);
    EXPECT_EQ(ready, 0) << "not inside the upload";
    // runPending runs the queued turn that dispatches the event.
    platform::MainLoop::runPending();
    EXPECT_EQ(ready, 1);

    texture->uploadCompressedTextureFromByteArray(atf(3, 2, 1, 8), 0, true);
    // Drops the test's reference while the second upload's event is still queued.
    texture.reset();
    EXPECT_NO_THROW(platform::MainLoop::runPending()) << "a texture gone before the turn announces nothing";
}

}  // namespace

}  // namespace recordingcontext3dtest
