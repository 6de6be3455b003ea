/*
 * Tests how SubTexture maps a region, rotation, nesting and trimming frames onto its root texture,
 * using SizedTexture roots that need no GPU. Texture coordinates go through adjustTexCoords and
 * vertex positions through adjustVertexData. Region and frame are passed as pointers, and a null
 * region covers the whole parent. Other tests check that bad arguments throw before any data
 * changes and that a frame inside the region traces a warning.
 */
#include "engine/textures/SubTexture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/utils/VertexData.h"
#include "platform/geom/Rectangle.h"
#include "platform/util/Error.h"
#include "support/SizedTexture.h"
#include "support/TraceCapture.h"

namespace {

using platform::Rectangle;
using vovuvuzo::SubTexture;
using vovuvuzo::Texture;
using vovuvuzo::VertexData;
using testsupport::SizedTexture;

struct Mapped {
    double u, v;
};

// Runs a single u, v pair through adjustTexCoords with its default range, which gives the position
// on the root texture.
Mapped map(Texture& texture, double u, double v) {
    std::vector<double> coords = {u, v};
    texture.adjustTexCoords(coords);
    return {coords[0], coords[1]};
}

TEST(SubTextureTest, MapsRegionsRotationAndNestingOntoTheRoot) {
    struct Case {
        const char* name;
        std::shared_ptr<SubTexture> texture;
        double width, height;
        std::vector<std::array<double, 4>> mappings;  // u, v -> u', v'
        Rectangle clipping;
    };
    const auto root128 = std::make_shared<SizedTexture>(128, 64);
    const auto root100 = std::make_shared<SizedTexture>(100, 100);
    const Rectangle plain(32, 16, 64, 32);
    const Rectangle turned(10, 20, 30, 40);
    const Rectangle outer(50, 50, 50, 50);
    const Rectangle inner(0, 0, 25, 25);
    const auto outerTexture = std::make_shared<SubTexture>(root100, &outer);
    // In the region case, u maps to 32/128 = 0.25 and (32 + 64)/128 = 0.75, and v maps to 16/64
    // and 48/64. The rotated 30 x 40 region reports 40 x 30; u runs down it, so (1, 0) lands at
    // (10 + 30)/100 = 0.4, (20 + 40)/100 = 0.6, and its clipping stays the unrotated region over
    // the root size. In the nested case the coordinates reach the root, 50/100 = 0.5, but the
    // clipping is relative to the direct parent, 25/50 = 0.5.
    const std::vector<Case> cases = {
        {"region", std::make_shared<SubTexture>(root128, &plain), 64, 32, {{0, 0, 0.25, 0.25}, {1, 1, 0.75, 0.75}},
         Rectangle(0.25, 0.25, 0.5, 0.5)},
        {"rotated",
         std::make_shared<SubTexture>(root100, &turned, false, nullptr, true),
         40,
         30,
         {{0, 0, 0.4, 0.2}, {1, 0, 0.4, 0.6}, {0, 1, 0.1, 0.2}, {1, 1, 0.1, 0.6}},
         Rectangle(0.1, 0.2, 0.3, 0.4)},
        {"nested", std::make_shared<SubTexture>(outerTexture, &inner), 25, 25, {{0, 0, 0.5, 0.5}, {1, 1, 0.75, 0.75}},
         Rectangle(0, 0, 0.5, 0.5)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_DOUBLE_EQ(each.texture->width(), each.width);
        EXPECT_DOUBLE_EQ(each.texture->height(), each.height);
        for (const auto& mapping : each.mappings) {
            SCOPED_TRACE(testing::Message() << "(" << mapping[0] << ", " << mapping[1] << ")");
            const Mapped result = map(*each.texture, mapping[0], mapping[1]);
            EXPECT_NEAR(result.u, mapping[2], 1e-12);
            EXPECT_NEAR(result.v, mapping[3], 1e-12);
        }
        const Rectangle clipping = each.texture->clipping();
        EXPECT_NEAR(clipping.x, each.clipping.x, 1e-12);
        EXPECT_NEAR(clipping.y, each.clipping.y, 1e-12);
        EXPECT_NEAR(clipping.width, each.clipping.width, 1e-12);
        EXPECT_NEAR(clipping.height, each.clipping.height, 1e-12);
    }
}

TEST(SubTextureTest, PropertiesComeFromTheRoot) {
    const auto root = std::make_shared<SizedTexture>(100, 100, 2.0);
    const Rectangle region(0, 0, 30, 10);
    const SubTexture sub(root, &region);
    EXPECT_DOUBLE_EQ(sub.scale(), 2.0);
    EXPECT_DOUBLE_EQ(sub.nativeWidth(), 60.0) << "width in points times the root's scale";
    EXPECT_DOUBLE_EQ(sub.nativeHeight(), 20.0);
    // Without a parent there is nothing to map onto, so construction throws.
    EXPECT_THROW(SubTexture(nullptr), platform::ArgumentError);
}

TEST(SubTextureTest, AdjustTexCoordsWalksPairsWithStride) {
    const auto root = std::make_shared<SizedTexture>(100, 100);
    const Rectangle region(50, 0, 50, 50);
    SubTexture sub(root, &region);
    std::vector<double> coords(16, 1.0);
    // Start index 6 and stride 6 touch the pairs at 6-7 and 14-15, the stride counting the values
    // skipped after each pair, and count -1 takes every pair that fits. With region (50, 0, 50,
    // 50) on a 100 x 100 root, u = 1 maps to (50 + 50)/100 = 1 and v = 1 maps to 50/100 = 0.5, so
    // only elements 7 and 15 change.
    sub.adjustTexCoords(coords, 6, 6, -1);
    for (std::size_t i = 0; i < coords.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "element " << i);
        const bool u = i == 6 || i == 14;
        const bool v = i == 7 || i == 15;
        EXPECT_DOUBLE_EQ(coords[i], u ? 1.0 : v ? 0.5 : 1.0);
    }
    std::vector<double> shortCoords(4, 1.0);
    // Two pairs need elements 2 to 5, but only 4 elements exist, so the call throws. The first
    // pair stays unchanged too, which shows the range is checked before anything is written.
    EXPECT_THROW(sub.adjustTexCoords(shortCoords, 2, 0, 2), platform::RangeError) << "pairs past the end";
    EXPECT_EQ(shortCoords, std::vector<double>(4, 1.0)) << "nothing is changed when the range does not fit";
}

TEST(SubTextureTest, FrameMovesTheQuadOntoTheTrimmedPixels) {
    const auto root = std::make_shared<SizedTexture>(16, 24);
    const Rectangle frame(-2, -3, 20, 30);
    // The null region means the whole 16 x 24 root; the frame makes the untrimmed picture 20 x 30,
    // with the texture at offset 2, 3 inside it.
    SubTexture trimmed(root, nullptr, false, &frame);
    VertexData quad(4);
    quad.setPosition(1, 20, 0);
    quad.setPosition(2, 0, 30);
    quad.setPosition(3, 20, 30);
    trimmed.adjustVertexData(quad, 0, 4);
    // Each vertex maps as x' = 2 + x * 16/20 and y' = 3 + y * 24/30, so (20, 30) becomes (18, 27);
    // vertex 0 is never set and goes from (0, 0) to (2, 3).
    const double expected[4][2] = {{2, 3}, {18, 3}, {2, 27}, {18, 27}};
    for (int vertex = 0; vertex < 4; ++vertex) {
        platform::Point position;
        quad.getPosition(vertex, position);
        EXPECT_DOUBLE_EQ(position.x, expected[vertex][0]) << "vertex " << vertex;
        EXPECT_DOUBLE_EQ(position.y, expected[vertex][1]) << "vertex " << vertex;
    }
}

TEST(SubTextureTest, FrameOnAnythingButAQuadFailsBeforeChangingTheVertices) {
    const auto root = std::make_shared<SizedTexture>(100, 100);
    const Rectangle region(50, 50, 50, 50);
    const Rectangle frame(0, 0, 60, 60);
    SubTexture framed(root, &region, false, &frame);
    VertexData six(6);
    for (int vertex = 0; vertex < 6; ++vertex) six.setTexCoords(vertex, 1, 1);
    // A clone, so the check after the failed call compares against separate data.
    const VertexData before = six.clone();
    try {
        framed.adjustVertexData(six, 0, 6);
        ADD_FAILURE() << "a frame on six vertices was accepted";
    } catch (const platform::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Textures with a frame can only be used on quads");
    }
    EXPECT_EQ(six.toString(), before.toString()) << "the caller's vertices are untouched";
    // Four vertices meet the quad rule, so the range check is what throws here: start 4 plus 4
    // vertices passes the 6 stored.
    EXPECT_THROW(framed.adjustVertexData(six, 4, 4), platform::RangeError) << "vertices past the end";
}

TEST(SubTextureTest, FramesInsideTheRegionAreTracedAsUnsupported) {
    const auto root = std::make_shared<SizedTexture>(100, 100);
    const Rectangle region(0, 0, 50, 50);
    const Rectangle inside(5, 0, 40, 50);
    const Rectangle around(-5, -5, 60, 60);
    testsupport::TraceCapture trace;
    // This frame encloses the region on every side, which is the supported case and traces
    // nothing.
    SubTexture enclosing(root, &region, false, &around);
    EXPECT_TRUE(trace.lines().empty());
    // Frame x 5 with width 40 lies inside the 50-wide region, which triggers exactly one warning
    // line.
    SubTexture inner(root, &region, false, &inside);
    EXPECT_EQ(trace.lines(),
              std::vector<std::string>{"[Vovuvuzo] Warning: frames inside the texture's region are unsupported."});
    ASSERT_NE(inner.frame(), nullptr) << "the frame is kept all the same";
}

}  // namespace
