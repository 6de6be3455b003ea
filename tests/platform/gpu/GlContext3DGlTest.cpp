/*
 * Drives the GL-backed 3D context through a fixture built on GlTestScene. Each test sizes the back
 * buffer with configure, then sets programs, buffers, textures and render state on context, draws,
 * and compares read-back pixels with colours worked out by hand. Programs come either from fixture
 * helpers or from bytecode assembled with agal::Writer. The helpers here upload ARGB pixel lists
 * as textures, copy a render target onto the back buffer so it can be read, and print rows as hex
 * in failure traces.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "GlTestScene.h"
#include "platform/app/MainLoop.h"
#include "platform/gpu/Stage3D.h"
#include "platform/util/Error.h"
#include "platform/util/Listener.h"

namespace glcontext3dgltest {

namespace {

using namespace agal;
using platform::BitmapData;

class GlContext3DGlTest : public GlTestScene {
protected:
    // A texture of the given ARGB pixels (row 0 first).
    std::shared_ptr<platform::Texture> texture(int width, int height, const std::vector<std::uint32_t>& pixels,
                                               bool renderTarget = false) {
        BitmapData bitmap(width, height, true, 0);
        // Pixels go in row by row, so pixels[y * width + x] is texel (x, y); a list shorter than
        // width * height leaves the rest at the fill value 0.
        std::copy(pixels.begin(), pixels.end(), bitmap.pixels().begin());
        // Only level 0 is uploaded, so the texture has no mip levels unless a test adds them.
        auto made = context->createTexture(width, height, "bgra", renderTarget);
        made->uploadFromBitmapData(bitmap, 0);
        return made;
    }

    // The target's picture drawn over the whole back buffer (cleared to black) and read back.
    BitmapData drawnToBackBuffer(const std::shared_ptr<platform::Texture>& target) {
        // The back buffer is made the target before target is bound for sampling, so callers may
        // still be rendering into target when they call this.
        context->setRenderToBackBuffer();
        context->clear(0, 0, 0, 1);
        context->setTextureAt(0, target);
        drawQuad(textureProgram());
        return readBack();
    }

    // The colour of every pixel of row y, as text, for readable failures.
    static std::string row(const BitmapData& bitmap, int y) {
        std::string text;
        // Each pixel becomes its hex text plus a space; ATopLeftUploadClearsTheRestOfTheTexture
        // compares whole rows against strings built the same way.
        for (int x = 0; x < bitmap.width(); ++x) text += hex(at(bitmap, x, y)) + " ";
        return text;
    }
};

constexpr std::uint32_t RED = 0xFFFF0000;
constexpr std::uint32_t GREEN = 0xFF00FF00;
constexpr std::uint32_t BLUE = 0xFF0000FF;
constexpr std::uint32_t BLACK = 0xFF000000;
constexpr std::uint32_t WHITE = 0xFFFFFFFF;

TEST_F(GlContext3DGlTest, ClearFillsTheBackBufferAndReadBackIsTopRowFirst) {
    configure(4, 4);
    context->clear(1, 0, 0, 1);
    setColour(0, 1, 0, 1);
    // Clip-space y from 0 to +1 covers rows 0 and 1 of the 4-row buffer if read-back starts at the
    // top row.
    drawQuad(solidProgram(), {-1, 1, 1, 0});
    const BitmapData pixels = readBack();
    for (int y = 0; y < 4; ++y) {
        SCOPED_TRACE("row " + std::to_string(y) + ": " + row(pixels, y));
        EXPECT_EQ(at(pixels, 0, y), y < 2 ? GREEN : RED) << "clip-space y = +1 is the picture's top";
    }
    BitmapData opaque(2, 2, false, 0xFF000000);
    // The clear's alpha of 0.5 must not reach the opaque bitmap, whose colour channels should
    // still read pure blue.
    context->clear(0, 0, 1, 0.5);
    context->drawToBitmapData(opaque);
    EXPECT_EQ(opaque.pixels()[0], BLUE) << "an opaque bitmap keeps alpha 0xFF";
}

TEST_F(GlContext3DGlTest, AQuadThroughTheEngineMatrixLayoutLandsOnItsPixels) {
    configure(8, 4);
    context->clear(0, 0, 0, 0);
    // Pixel coordinates (y down) to clip space, given as column-ordered raw data and set
    // transposed, as the engine's render support does: m44 then computes matrix * position.
    const double width = 8;
    const double height = 4;
    // The raw data's columns are (2/w,0,0,0), (0,-2/h,0,0), (0,0,1,0) and (-1,1,0,1), so x_clip =
    // 2x/8 - 1 and y_clip = 1 - 2y/4. Vertex (2, 1) maps to (-0.5, 0.5) and (6, 3) to (0.5, -0.5),
    // the central half of the buffer.
    const std::array<double, 16> projection = {2 / width, 0, 0, 0, 0, -2 / height, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    context->setProgramConstantsFromMatrix("vertex", 1, projection, true);
    // vc0 scales the vertex colour: each vertex carries (1, 0.5, 0, 1), and mul leaves (0.5, 0.25,
    // 0, 0.5) in v0 for the fragment program to write out.
    context->setProgramConstantsFromVector("vertex", 0, std::vector<double>{0.5, 0.5, 0.5, 0.5});
    // m44 reads the four constants from vc1 upward, the ones the matrix call filled.
    auto batch = program(vertex().op(AgalOpcode::M44, op(), va(0), vc(1)).op(AgalOpcode::Mul, v(0), va(1), vc(0)),
                         fragment().op(AgalOpcode::Mov, oc(), v(0)));
    // Four vertices of six values each: pixel x and y, then an RGBA colour. The indices split the
    // rectangle (2,1) to (6,3) into two triangles.
    auto vertices = context->createVertexBuffer(4, 6);
    vertices->uploadFromVector(
        std::vector<double>{2, 1, 1, 0.5, 0, 1, 6, 1, 1, 0.5, 0, 1, 2, 3, 1, 0.5, 0, 1, 6, 3, 1, 0.5, 0, 1}, 0, 4);
    auto indices = context->createIndexBuffer(6);
    indices->uploadFromVector(std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}, 0, 6);
    context->setProgram(batch);
    context->setVertexBufferAt(0, vertices, 0, "float2");
    // Offset 2 skips the position, so va1 reads the four colour values.
    context->setVertexBufferAt(1, vertices, 2, "float4");
    context->drawTriangles(indices, 0, 2);

    const BitmapData pixels = readBack();
    for (int y = 0; y < 4; ++y) {
        SCOPED_TRACE("row " + std::to_string(y) + ": " + row(pixels, y));
        for (int x = 0; x < 8; ++x) {
            // Columns 2 to 5 of rows 1 and 2 are covered; every other pixel keeps the all-zero
            // clear.
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 3;
            EXPECT_TRUE(near(at(pixels, x, y), inside ? argb(0.5, 0.25, 0, 0.5) : 0)) << "x " << x;
        }
    }
}

TEST_F(GlContext3DGlTest, TexelZeroZeroIsTheTopLeftOfATexturedQuad) {
    configure(2, 2);
    const std::vector<std::uint32_t> texels = {RED, GREEN, BLUE, WHITE};
    context->setTextureAt(0, texture(2, 2, texels));
    drawQuad(textureProgram());
    const BitmapData pixels = readBack();
    // A 2x2 texture across a 2x2 buffer gives one texel per pixel, so equal vectors mean texel
    // (0,0) lands on read-back pixel (0,0).
    EXPECT_EQ(std::vector<std::uint32_t>(pixels.pixels().begin(), pixels.pixels().end()), texels);
}

TEST_F(GlContext3DGlTest, SamplerOptionsDecideWrappingAndFiltering) {
    struct Case {
        const char* behaviour;
        Wrap wrap;
        Filter filter;
        // The texture coordinates the quad spans, as drawQuad takes them; {0, 0, 2, 1} runs u from
        // 0 to 2, crossing the texture twice.
        std::array<double, 4> uv;
        std::vector<std::uint32_t> expected;  // the 8 pixels of the row
    };
    // In the linear case pixel x samples u = (x + 0.5) / 8, and the texel centres sit at 0.25 and
    // 0.75. Pixel 2 (u 0.3125) is 0.125 of the way to white, 0.125 * 255 ≈ 0x20, and pixels 3 to 5
    // give 0x60, 0x9F and 0xDF. Pixels 0, 1, 6 and 7 lie beyond the centres and clamp to pure
    // black or white.
    const Case cases[] = {
        {"repeat tiles the texture",
         Wrap::Repeat,
         Filter::Nearest,
         {0, 0, 2, 1},
         {BLACK, BLACK, WHITE, WHITE, BLACK, BLACK, WHITE, WHITE}},
        {"clamp stretches the edge texel",
         Wrap::Clamp,
         Filter::Nearest,
         {0, 0, 2, 1},
         {BLACK, BLACK, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE}},
        {"nearest keeps hard texel edges",
         Wrap::Clamp,
         Filter::Nearest,
         {0, 0, 1, 1},
         {BLACK, BLACK, BLACK, BLACK, WHITE, WHITE, WHITE, WHITE}},
        {"linear blends neighbouring texels",
         Wrap::Clamp,
         Filter::Linear,
         {0, 0, 1, 1},
         {BLACK, BLACK, 0xFF202020, 0xFF606060, 0xFF9F9F9F, 0xFFDFDFDF, WHITE, WHITE}},
    };
    configure(8, 1);
    auto blackWhite = texture(2, 1, {BLACK, WHITE});
    for (const Case& each : cases) {
        SCOPED_TRACE(each.behaviour);
        // Each case builds its own program from its sampler, while the same 2x1 texture stays
        // bound.
        Sampler sampler;
        sampler.wrap = each.wrap;
        sampler.filter = each.filter;
        context->setTextureAt(0, blackWhite);
        drawQuad(textureProgram(sampler), FULL, each.uv);
        const BitmapData pixels = readBack();
        for (int x = 0; x < 8; ++x) {
            EXPECT_TRUE(near(at(pixels, x, 0), each.expected[static_cast<std::size_t>(x)], 2))
                << "pixel " << x << ": " << hex(at(pixels, x, 0)) << " expected "
                << hex(each.expected[static_cast<std::size_t>(x)]);
        }
    }
}

TEST_F(GlContext3DGlTest, MipmapSamplingUsesTheLevelsUploadedFromLevelZero) {
    configure(1, 1);
    auto mipmapped = context->createTexture(4, 4, "bgra", false);
    // Only level 0 exists, all red, while the sampler asks for mipmaps.
    mipmapped->uploadFromBitmapData(BitmapData(4, 4, true, RED), 0);
    Sampler sampler;
    sampler.mip = Mip::Nearest;
    auto minifying = textureProgram(sampler);
    context->setTextureAt(0, mipmapped);
    drawQuad(minifying);
    EXPECT_EQ(at(readBack(), 0, 0), RED) << "level 0 alone must sample under a mipmapping sampler";

    // Level 1 is 2x2 green and level 2 is 1x1 blue; 4x4 texels squeezed onto one pixel select
    // level 2.
    mipmapped->uploadFromBitmapData(BitmapData(2, 2, true, GREEN), 1);
    mipmapped->uploadFromBitmapData(BitmapData(1, 1, true, BLUE), 2);
    drawQuad(minifying);
    EXPECT_EQ(at(readBack(), 0, 0), BLUE) << "a 4x4 texture on one pixel samples its 1x1 level";

    configure(4, 4);
    drawQuad(minifying);
    EXPECT_EQ(at(readBack(), 1, 1), RED) << "drawn at its size the texture samples level 0";
    // bias counts eighths of a level, so 8 moves selection by one whole level, from 0 to 1.
    sampler.bias = 8;
    drawQuad(textureProgram(sampler));
    EXPECT_EQ(at(readBack(), 1, 1), GREEN) << "a bias of one level moves sampling to level 1";
}

TEST_F(GlContext3DGlTest, ATextureRenderedIntoSamplesUpright) {
    configure(4, 4);
    auto target = context->createTexture(4, 4, "bgra", true);
    context->setRenderToTexture(target);
    context->clear(0, 0, 1, 1);
    setColour(1, 0, 0, 1);
    // Red covers only the texture's top half, so the copy shows whether row order survives
    // rendering into a texture and sampling it back.
    drawQuad(solidProgram(), {-1, 1, 1, 0});
    const BitmapData pixels = drawnToBackBuffer(target);
    for (int y = 0; y < 4; ++y) {
        SCOPED_TRACE("row " + std::to_string(y) + ": " + row(pixels, y));
        EXPECT_EQ(at(pixels, 1, y), y < 2 ? RED : BLUE) << "the top drawn into the texture comes back on top";
    }
}

TEST_F(GlContext3DGlTest, ATextureShowsWhatWasLastUploadedOrRenderedIntoIt) {
    using Step = std::function<void(const std::shared_ptr<platform::Texture>&)>;
    const Step upload = [](const auto& target) { target->uploadFromBitmapData(BitmapData(2, 2, true, RED), 0); };
    const Step reupload = [](const auto& target) { target->uploadFromBitmapData(BitmapData(2, 2, true, GREEN), 0); };
    // Rendering here is only a blue clear; no draw is needed for the texture to hold that colour.
    const Step render = [this](const auto& target) {
        context->setRenderToTexture(target);
        context->clear(0, 0, 1, 1);
    };
    struct Case {
        const char* history;
        std::vector<Step> steps;
        std::uint32_t expected;
    };
    // A render-target texture never written must read as all zeros, alpha included. Otherwise the
    // last step decides the colour, whether it is an upload or a render.
    const Case cases[] = {
        {"nothing: transparent black", {}, 0x00000000},
        {"an upload", {upload}, RED},
        {"an upload over an upload", {upload, reupload}, GREEN},
        {"an upload after rendering", {render, upload}, RED},
        {"rendering after an upload", {upload, render}, BLUE},
    };
    configure(2, 2);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.history);
        // Each case gets a new texture, so none sees an earlier case's contents.
        auto target = context->createTexture(2, 2, "bgra", true);
        for (const Step& step : each.steps) step(target);
        EXPECT_EQ(hex(at(drawnToBackBuffer(target), 1, 1)), hex(each.expected));
    }
}

// A bitmap smaller than the texture fills its top left; the rest is transparent whatever the
// texture held before.
TEST_F(GlContext3DGlTest, ATopLeftUploadClearsTheRestOfTheTexture) {
    using Step = std::function<void(const std::shared_ptr<platform::Texture>&)>;
    const Step nothing = [](const auto&) {};
    const Step upload = [](const auto& target) { target->uploadFromBitmapData(BitmapData(4, 4, true, WHITE), 0); };
    const Step render = [this](const auto& target) {
        context->setRenderToTexture(target);
        context->clear(0, 0, 1, 1);
    };
    const std::pair<const char*, Step> histories[] = {
        {"a new texture", nothing}, {"after an upload", upload}, {"after rendering", render}};
    configure(4, 4);
    for (const auto& [history, step] : histories) {
        SCOPED_TRACE(history);
        auto target = context->createTexture(4, 4, "bgra", true);
        step(target);
        // The 3x2 bitmap covers columns 0 to 2 of rows 0 and 1. Column 3 and rows 2 and 3 must
        // read 0 even after the step's white upload or blue clear.
        target->uploadTopLeftFromBitmapData(BitmapData(3, 2, true, RED));
        const BitmapData pixels = drawnToBackBuffer(target);
        const std::string clear = hex(0) + " ";
        const std::string red = hex(RED) + " ";
        for (int y = 0; y < 2; ++y) EXPECT_EQ(row(pixels, y), red + red + red + clear);
        for (int y = 2; y < 4; ++y) EXPECT_EQ(row(pixels, y), clear + clear + clear + clear);
    }
}

TEST_F(GlContext3DGlTest, TheScissorRectangleIsTopLeftBasedOnEveryTarget) {
    configure(8, 6);
    // x 2, y 1, width 3, height 2 covers columns 2 to 4 and rows 1 and 2, counted from the top.
    const platform::Rectangle scissor(2, 1, 3, 2);
    auto expectScissored = [&](const BitmapData& pixels) {
        for (int y = 0; y < 6; ++y) {
            SCOPED_TRACE("row " + std::to_string(y) + ": " + row(pixels, y));
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
                EXPECT_EQ(at(pixels, x, y), inside ? RED : BLACK) << "x " << x;
            }
        }
    };
    {
        SCOPED_TRACE("back buffer");
        // This first clear runs unscissored and blackens the whole buffer; the second clear and
        // the red quad are limited to the rectangle.
        context->clear(0, 0, 0, 1);
        context->setScissorRectangle(&scissor);
        context->clear(0, 0, 0, 1);
        setColour(1, 0, 0, 1);
        drawQuad(solidProgram());
        expectScissored(readBack());
    }
    {
        SCOPED_TRACE("texture target, drawn back unscissored");
        auto target = context->createTexture(8, 8, "bgra", true);
        context->setRenderToTexture(target);
        // The scissor is dropped before clearing so the whole target turns black, and dropped
        // again before the copy so the back-buffer draw is not clipped.
        context->setScissorRectangle(nullptr);
        context->clear(0, 0, 0, 1);
        context->setScissorRectangle(&scissor);
        drawQuad(solidProgram());
        context->setScissorRectangle(nullptr);
        context->setRenderToBackBuffer();
        context->setTextureAt(0, target);
        // The target is 8x8 but the buffer is 8x6, so v runs only to 6/8 = 0.75; texel rows then
        // map one to one onto buffer rows, and the same rectangle should reappear.
        drawQuad(textureProgram(), FULL, {0, 0, 1, 0.75});
        expectScissored(readBack());
    }
}

TEST_F(GlContext3DGlTest, StencilActionsTakeTheirArgumentsInOrder) {
    configure(4, 4, true);
    // The stencil starts at 0 everywhere, as the bottom-right's final 0 relies on.
    context->clear(0, 0, 0, 1, 1, 0);
    auto solid = solidProgram();
    // Zero/one blending leaves the colour as cleared, so the next two quads change only the
    // stencil.
    context->setBlendFactors("zero", "one");
    // A test that never passes runs the last action (stencil failed) over the top half.
    context->setStencilActions("frontAndBack", "never", "zero", "zero", "incrementSaturate");
    drawQuad(solid, {-1, 1, 1, 0});
    // A test that always passes runs the third action (both passed) over the left half.
    context->setStencilActions("frontAndBack", "always", "incrementSaturate", "zero", "zero");
    drawQuad(solid, {-1, 1, 0, -1});
    // Stencil now: top-left 2, top-right 1, bottom-left 1, bottom-right 0.
    context->setBlendFactors("one", "zero");
    // Only pixels whose stencil equals 1 pass: the two corners touched by exactly one of the two
    // quads.
    context->setStencilReferenceValue(1);
    context->setStencilActions("frontAndBack", "equal", "keep", "keep", "keep");
    setColour(1, 0, 0, 1);
    drawQuad(solid);
    const BitmapData pixels = readBack();
    EXPECT_EQ(at(pixels, 0, 0), BLACK) << "top-left holds 2";
    EXPECT_EQ(at(pixels, 3, 0), RED) << "top-right holds 1";
    EXPECT_EQ(at(pixels, 0, 3), RED) << "bottom-left holds 1";
    EXPECT_EQ(at(pixels, 3, 3), BLACK) << "bottom-right holds 0";
    // The top-left took one increment from each quad, and saturation does not cap a count of 2.
    context->setStencilReferenceValue(2);
    setColour(0, 1, 0, 1);
    drawQuad(solid);
    EXPECT_EQ(at(readBack(), 0, 0), GREEN) << "saturating increments counted twice on top-left";
}

TEST_F(GlContext3DGlTest, EachRenderTargetKeepsItsOwnStencilWhileOthersAreDrawnInto) {
    configure(4, 4);
    auto solid = solidProgram();
    auto first = context->createTexture(4, 4, "bgra", true);
    auto second = context->createTexture(4, 4, "bgra", true);
    // A stencil of 1 over the top half of the first target, drawn without colour.
    context->setRenderToTexture(first, true);
    context->clear(0, 0, 0, 1, 1, 0);
    context->setBlendFactors("zero", "one");
    context->setStencilActions("frontAndBack", "always", "incrementSaturate", "keep", "keep");
    drawQuad(solid, {-1, 1, 1, 0});
    // A target of the same size, its stencil cleared and drawn into.
    context->setRenderToTexture(second, true);
    context->clear(0, 0, 0, 1, 1, 0);
    // With incrementSaturate still set, this full quad makes the second target's stencil 1
    // everywhere. If the targets shared a stencil, the first target's bottom half would also read
    // 1 and turn red.
    drawQuad(solid);
    // Back on the first target, only its own stencil decides where red lands.
    context->setRenderToTexture(first, true);
    context->setBlendFactors("one", "zero");
    context->setStencilReferenceValue(1);
    context->setStencilActions("frontAndBack", "equal", "keep", "keep", "keep");
    setColour(1, 0, 0, 1);
    drawQuad(solid);
    // An always-passing test is restored so the stencil cannot mask the copy drawn by
    // drawnToBackBuffer.
    context->setStencilActions("frontAndBack", "always", "keep", "keep", "keep");
    const BitmapData pixels = drawnToBackBuffer(first);
    for (int y = 0; y < 4; ++y) {
        SCOPED_TRACE("row " + std::to_string(y) + ": " + row(pixels, y));
        EXPECT_EQ(at(pixels, 1, y), y < 2 ? RED : BLACK);
    }
}

TEST_F(GlContext3DGlTest, BlendFactorPairsCombinePremultipliedColoursByTheirFormula) {
    using Colour = std::array<double, 4>;
    // Premultiplied colours, quantised as 8-bit buffers hold them.
    const Colour destination = {51 / 255.0, 102 / 255.0, 26 / 255.0, 128 / 255.0};
    // For sourceAlpha / oneMinusSourceAlpha, red works out as 0.3 * 0.6 + 0.2 * 0.4 = 0.26, where
    // 0.2 is 51/255.
    const Colour source = {0.3, 0.1, 0.5, 0.6};
    // Colour factors use channel c of their side, and alpha factors always use channel 3. Any name
    // not listed falls through to oneMinusDestinationColor.
    auto factor = [&](const std::string& name, int channel) -> double {
        const auto c = static_cast<std::size_t>(channel);
        if (name == "zero") return 0;
        if (name == "one") return 1;
        if (name == "sourceColor") return source[c];
        if (name == "oneMinusSourceColor") return 1 - source[c];
        if (name == "sourceAlpha") return source[3];
        if (name == "oneMinusSourceAlpha") return 1 - source[3];
        if (name == "destinationAlpha") return destination[3];
        if (name == "oneMinusDestinationAlpha") return 1 - destination[3];
        if (name == "destinationColor") return destination[c];
        return 1 - destination[c];  // oneMinusDestinationColor
    };
    // The pairs of the engine's blend modes, straight and premultiplied.
    const std::pair<const char*, const char*> pairs[] = {
        {"one", "zero"},
        {"sourceAlpha", "oneMinusSourceAlpha"},
        {"one", "oneMinusSourceAlpha"},
        {"sourceAlpha", "destinationAlpha"},
        {"one", "one"},
        {"destinationColor", "oneMinusSourceAlpha"},
        {"sourceAlpha", "one"},
        {"one", "oneMinusSourceColor"},
        {"zero", "oneMinusSourceAlpha"},
        {"oneMinusDestinationAlpha", "destinationAlpha"},
        {"sourceColor", "oneMinusDestinationColor"},
    };
    configure(1, 1);
    auto solid = solidProgram();
    setColour(source[0], source[1], source[2], source[3]);
    for (const auto& [sourceFactor, destinationFactor] : pairs) {
        SCOPED_TRACE(std::string(sourceFactor) + " / " + destinationFactor);
        // Each pair starts from the same freshly cleared destination, with blending reset to plain
        // replacement first.
        context->setBlendFactors("one", "zero");
        context->clear(destination[0], destination[1], destination[2], destination[3]);
        context->setBlendFactors(sourceFactor, destinationFactor);
        drawQuad(solid);
        Colour expected{};
        for (int c = 0; c < 4; ++c) {
            const auto i = static_cast<std::size_t>(c);
            // Per channel, src * sf + dst * df, capped at 1 as an 8-bit buffer saturates: one /
            // one on alpha gives 0.6 + 128/255 ≈ 1.10, stored as 1.
            expected[i] =
                std::min(1.0, source[i] * factor(sourceFactor, c) + destination[i] * factor(destinationFactor, c));
        }
        const std::uint32_t want = argb(expected[0], expected[1], expected[2], expected[3]);
        const std::uint32_t got = at(readBack(), 0, 0);
        EXPECT_TRUE(near(got, want, 2)) << hex(got) << " expected " << hex(want);
    }
}

TEST_F(GlContext3DGlTest, RectangleAndCompressedTexturesSample) {
    configure(3, 2);
    context->setRenderToBackBuffer();
    // A 3x2 rectangle texture has no power-of-two size; the single red texel at (2, 1) checks that
    // texels land on their matching pixels.
    auto rectangle = context->createRectangleTexture(3, 2, "bgra", false);
    BitmapData bitmap(3, 2, true, GREEN);
    bitmap.setPixel32(2, 1, 0xFFFF0000);
    rectangle->uploadFromBitmapData(bitmap);
    context->setTextureAt(0, rectangle);
    drawQuad(textureProgram());
    BitmapData pixels = readBack();
    EXPECT_EQ(at(pixels, 0, 0), GREEN);
    EXPECT_EQ(at(pixels, 2, 1), RED);

    // One 4x4 DXT1 block: both end colours pure red (RGB 565 0xF800), every index 0.
    std::vector<std::uint8_t> atf = {'A', 'T', 'F', 0, 0, 0, 0xFF, 2, 0, 0, 0, 0, 3, 2, 2, 1};
    const std::vector<std::uint8_t> block = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    atf.insert(atf.end(), {0, 0, 0, 8});
    atf.insert(atf.end(), block.begin(), block.end());
    atf.insert(atf.end(), {0, 0, 0, 0, 0, 0, 0, 0});
    // The sampler is typed Dxt1 to match the block. All 16 of the block's texels are red, so pixel
    // (1, 1) of the 3x2 buffer should read red.
    auto compressed = context->createTexture(4, 4, "compressed", false);
    compressed->uploadCompressedTextureFromByteArray(atf, 0);
    Sampler dxt1;
    dxt1.type = TexType::Dxt1;
    context->setTextureAt(0, compressed);
    drawQuad(textureProgram(dxt1));
    pixels = readBack();
    EXPECT_EQ(at(pixels, 1, 1), RED);
}

TEST_F(GlContext3DGlTest, SixteenBitIndicesReachVertex65531AndPartialUploadsKeepTheRest) {
    configure(2, 2);
    constexpr int VERTICES = 65532;
    auto vertices = context->createVertexBuffer(VERTICES, 2);
    // Every vertex starts at (5, 5), outside clip space, so only the overwritten vertices can draw
    // anything.
    vertices->uploadFromVector(std::vector<double>(VERTICES * 2, 5.0), 0, VERTICES);
    // A 3-vertex upload at 65529 replaces only vertices 65529 to 65531. The triangle (-1,3),
    // (-1,-1), (3,-1) contains the whole clip square, so it covers the 2x2 buffer.
    vertices->uploadFromVector(std::vector<double>{-1, 3, -1, -1, 3, -1}, VERTICES - 3, 3);
    auto indices = context->createIndexBuffer(3);
    // 65531 is the last vertex of the buffer and still fits in 16 bits.
    indices->uploadFromVector(std::vector<std::uint32_t>{65529, 65530, 65531}, 0, 3);
    context->clear(0, 0, 0, 1);
    setColour(0, 0, 1, 1);
    context->setProgram(solidProgram());
    context->setVertexBufferAt(0, vertices, 0, "float2");
    context->drawTriangles(indices);
    EXPECT_EQ(at(readBack(), 1, 1), BLUE);
}

TEST_F(GlContext3DGlTest, ASimulatedLossIsFollowedByAWorkingNewContext) {
    platform::MainLoop::runPending();
    platform::Stage3D stage(platform::GlContext3D::provider(device));
    int created = 0;
    stage.addEventListener(platform::Stage3D::CONTEXT3D_CREATE,
                           platform::Listener<platform::NativeEvent&>::of([&] { ++created; }));
    stage.requestContext3D("auto", "baselineConstrained");
    // The create event fires only once pending main-loop work runs, which the assertion depends
    // on.
    platform::MainLoop::runPending();
    ASSERT_EQ(created, 1);
    const auto first = stage.context3D();
    EXPECT_NE(first->driverInfo().find("Software"), std::string::npos) << "llvmpipe renders on the CPU";
    first->configureBackBuffer(2, 2, 0, false);
    auto oldTexture = first->createTexture(2, 2, "bgra", false);
    auto oldBuffer = first->createVertexBuffer(4, 4);

    // After the loss, the old context and its texture throw platform::Error, and the main loop
    // delivers a second create event.
    stage.simulateContextLoss();
    EXPECT_EQ(first->driverInfo(), "Disposed");
    EXPECT_THROW(first->clear(), platform::Error);
    EXPECT_THROW(oldTexture->uploadFromBitmapData(BitmapData(2, 2), 0), platform::Error);
    platform::MainLoop::runPending();
    ASSERT_EQ(created, 2);

    // The fixture's context is switched to the replacement, so configure, texture and drawQuad act
    // on it.
    context = std::dynamic_pointer_cast<platform::GlContext3D>(stage.context3D());
    ASSERT_NE(context, nullptr);
    context->setEnableErrorChecking(true);
    configure(2, 2);
    auto newTexture = texture(2, 2, {RED, GREEN, BLUE, WHITE});
    auto newBuffer = context->createVertexBuffer(4, 4);
    // The old objects' GL names may now belong to the new ones: disposing the old must not touch them.
    oldTexture->dispose();
    oldBuffer->dispose();
    oldTexture.reset();
    context->setTextureAt(0, newTexture);
    drawQuad(textureProgram());
    const BitmapData pixels = readBack();
    EXPECT_EQ(at(pixels, 0, 0), RED);
    EXPECT_EQ(at(pixels, 1, 1), WHITE);
    // The fixture's quad buffers and context hold the new context's objects; they are dropped
    // here, before stage goes out of scope at the end of the test.
    quadVertices.reset();
    quadIndices.reset();
    context.reset();
}

TEST_F(GlContext3DGlTest, KilDiscardsFragmentsWithANegativeComponent) {
    configure(2, 1);
    context->clear(0, 0, 0, 1);
    // The vertex program copies va0 to op and va1 to v0. The fragment program subtracts fc0 from
    // v0, kil tests the x of the difference, and surviving fragments write fc1.
    auto discarding = program(vertex().op(AgalOpcode::Mov, op(), va(0)).op(AgalOpcode::Mov, v(0), va(1)),
                              fragment()
                                  .op(AgalOpcode::Sub, ft(0), v(0), fc(0))
                                  .kil(Src(ft(0), swizzle("x")))
                                  .op(AgalOpcode::Mov, oc(), fc(1)));
    // fc0 is (0.5, 0, 0, 0) and fc1 is white. The two pixel centres sit at u 0.25 and 0.75, so the
    // left pixel gives -0.25 and is discarded, leaving the black clear.
    context->setProgramConstantsFromVector("fragment", 0, std::vector<double>{0.5, 0, 0, 0, 1, 1, 1, 1});
    drawQuad(discarding);
    const BitmapData pixels = readBack();
    EXPECT_EQ(at(pixels, 0, 0), BLACK) << "u - 0.5 < 0: discarded";
    EXPECT_EQ(at(pixels, 1, 0), WHITE);
}

}  // namespace

}  // namespace glcontext3dgltest
