/*
 * Tests VertexData, a flat array of doubles with ELEMENTS_PER_VERTEX numbers per vertex: from the
 * indices used here, x and y at 0 and 1, red, green, blue and alpha at 2 to 5, and two texture
 * coordinates after them, eight in all. Colours are stored either straight, as channel/255, or
 * premultiplied, as channel/255 times alpha, and the mode flag decides how setters, getters, alpha
 * scaling and mode switches convert them. Other tests cover resizing, copying and appending vertex
 * ranges, moving positions by matrices, 2D and projected bounds, range errors that leave the data
 * unchanged, and text output. The helpers give a raw snapshot for exact comparison and a known
 * four-vertex quad.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/utils/VertexData.h"
#include "platform/util/Error.h"
#include "support/GeometryPrinters.h"

using platform::Matrix;
using platform::Matrix3D;
using platform::Point;
using platform::Rectangle;
using platform::Vector3D;
using vovuvuzo::VertexData;

namespace {

// Element k of vertex v sits at v * kStride + k.
constexpr int kStride = VertexData::ELEMENTS_PER_VERTEX;

// Copies the raw numbers at call time, so later changes to the data don't alter the snapshot.
std::vector<double> numbers(const VertexData& data) { return {data.rawData().begin(), data.rawData().end()}; }

// Four vertices with distinct positions, colours and texture coordinates.
VertexData sampleQuad(bool premultipliedAlpha = false) {
    // Corners span a 10 by 20 rectangle; colours are 0x102030, 0x204060, 0x306090 and 0x4080C0;
    // alphas 0.25 to 1.0; u runs 0 to 0.75 while v runs 1 to 0.25.
    VertexData data(4, premultipliedAlpha);
    const std::vector<Point> corners = {{0, 0}, {10, 0}, {0, 20}, {10, 20}};
    for (int i = 0; i < 4; ++i) {
        data.setPosition(i, corners[static_cast<std::size_t>(i)].x, corners[static_cast<std::size_t>(i)].y);
        data.setColorAndAlpha(i, 0x102030u * static_cast<std::uint32_t>(i + 1), 0.25 * (i + 1));
        data.setTexCoords(i, i * 0.25, 1.0 - i * 0.25);
    }
    return data;
}

}  // namespace

TEST(VertexData, NewVerticesAreZeroExceptOpaqueAlpha) {
    const VertexData data(4);
    std::vector<double> expected(32, 0.0);
    // Index 5 of each eight-number vertex is its alpha.
    for (const int alpha : {5, 13, 21, 29}) expected[static_cast<std::size_t>(alpha)] = 1.0;
    EXPECT_EQ(numbers(data), expected);
    // All-zero colour is black, not white, so the data counts as tinted.
    EXPECT_TRUE(data.tinted()) << "black vertices are tinted";
    EXPECT_FALSE(data.premultipliedAlpha());
}

TEST(VertexData, ResizingKeepsTheLeadingVerticesAndAddsOpaqueOnes) {
    VertexData data = sampleQuad();
    const std::vector<double> before = numbers(data);

    data.setNumVertices(6);
    // Six vertices of eight numbers give 48.
    ASSERT_EQ(data.rawData().size(), 48u);
    EXPECT_EQ(std::vector<double>(data.rawData().begin(), data.rawData().begin() + 32), before);
    EXPECT_EQ(std::vector<double>(data.rawData().begin() + 32, data.rawData().end()),
              (std::vector<double>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}));

    // Shrinking to two keeps the first 16 numbers unchanged.
    data.setNumVertices(2);
    EXPECT_EQ(data.numVertices(), 2);
    EXPECT_EQ(numbers(data), std::vector<double>(before.begin(), before.begin() + 16));
    EXPECT_THROW(data.setNumVertices(-1), platform::RangeError);
}

TEST(VertexData, ColourRoundTripsInBothAlphaModes) {
    struct Case {
        bool premultiplied;
        std::uint32_t color;
        double alpha;
        std::uint32_t readBack;
        std::vector<double> stored;  // r, g, b, a
    };
    // Premultiplied 0xFF at alpha 0.5 stores 0.5 and reads back 0.5 / 0.5 * 255 = 255; 0x07 at 0.3
    // loses a little in the division and truncates to 6. Alpha is kept within 0.001 to 1 in
    // premultiplied mode; in straight mode only the top clamp shows.
    const std::vector<Case> cases = {
        {true, 0xFF8000, 0.5, 0xFF8000, {0.5, 128 / 255.0 * 0.5, 0.0, 0.5}},
        {true, 0x070707, 0.3, 0x060606, {7 / 255.0 * 0.3, 7 / 255.0 * 0.3, 7 / 255.0 * 0.3, 0.3}},  // truncated
        {false, 0x070707, 0.3, 0x070707, {7 / 255.0, 7 / 255.0, 7 / 255.0, 0.3}},
        {false, 0xAB123456, 1.0, 0x123456, {0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 1.0}},  // top byte ignored
        {true, 0xFFFFFF, 0.0, 0xFFFFFF, {0.001, 0.001, 0.001, 0.001}},                        // alpha clamped up
        {false, 0xFFFFFF, 2.0, 0xFFFFFF, {1.0, 1.0, 1.0, 1.0}},                               // alpha clamped down
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE((testCase.premultiplied ? "premultiplied colour " : "straight colour ") + std::to_string(testCase.color) +
                     " alpha " + std::to_string(testCase.alpha));
        VertexData data(1, testCase.premultiplied);
        data.setColorAndAlpha(0, testCase.color, testCase.alpha);
        EXPECT_EQ(std::vector<double>(data.rawData().begin() + 2, data.rawData().begin() + 6), testCase.stored);
        EXPECT_EQ(data.getColor(0), testCase.readBack);
    }

    VertexData straight(1);
    // Straight colours are stored without multiplying, so every channel value comes back exact at
    // any alpha.
    for (std::uint32_t channel = 0; channel < 256; ++channel) {
        const std::uint32_t color = (channel << 16) | ((255 - channel) << 8) | (channel / 2);
        straight.setColorAndAlpha(0, color, 0.37);
        ASSERT_EQ(straight.getColor(0), color) << "straight colours read back unchanged, channel " << channel;
    }
}

TEST(VertexData, AlphaSettersFollowTheMode) {
    VertexData premultiplied(1, true);
    premultiplied.setColorAndAlpha(0, 0xFF0000, 1.0);
    // Setting alpha divides out the old alpha and multiplies by the new one: red 1.0 at alpha 1
    // becomes 0.5.
    premultiplied.setAlpha(0, 0.5);
    EXPECT_DOUBLE_EQ(premultiplied.rawData()[2], 0.5) << "the colour is re-multiplied";
    EXPECT_EQ(premultiplied.getColor(0), 0xFF0000u);
    premultiplied.setAlpha(0, 0.0);
    EXPECT_EQ(premultiplied.getAlpha(0), 0.001) << "premultiplied alpha is clamped";
    premultiplied.setColor(0, 0x00FF00);
    // Green 1.0 times the clamped alpha 0.001 stores 0.001.
    EXPECT_DOUBLE_EQ(premultiplied.rawData()[3], 0.001) << "setColor multiplies by the stored alpha";

    VertexData straight(1);
    straight.setColorAndAlpha(0, 0x336699, 1.0);
    straight.setAlpha(0, 0.0);
    EXPECT_EQ(straight.getAlpha(0), 0.0) << "straight alpha is not clamped";
    // Converting to premultiplied multiplies 0x336699 by alpha 0, leaving zeros.
    straight.setPremultipliedAlpha(true);
    EXPECT_EQ(std::vector<double>(straight.rawData().begin() + 2, straight.rawData().begin() + 5),
              (std::vector<double>{0, 0, 0}));
    straight.setPremultipliedAlpha(false);
    EXPECT_EQ(std::vector<double>(straight.rawData().begin() + 2, straight.rawData().begin() + 5), (std::vector<double>{0, 0, 0}))
        << "a vertex with alpha 0 is skipped when dividing";
}

TEST(VertexData, SwitchingTheModeConvertsColoursUnlessTold) {
    VertexData data(1);
    // 0xFF8040 at 0.5: red 1.0 becomes 0.5 when premultiplied and 1.0 again when straight, and the
    // colour reads back unchanged.
    data.setColorAndAlpha(0, 0xFF8040, 0.5);
    data.setPremultipliedAlpha(true);
    EXPECT_DOUBLE_EQ(data.rawData()[2], 0.5);
    EXPECT_EQ(data.getColor(0), 0xFF8040u);
    data.setPremultipliedAlpha(false);
    EXPECT_DOUBLE_EQ(data.rawData()[2], 1.0);

    data.setPremultipliedAlpha(true, false);
    EXPECT_TRUE(data.premultipliedAlpha());
    EXPECT_DOUBLE_EQ(data.rawData()[2], 1.0) << "without updateData only the flag changes";
}

TEST(VertexData, ScaleAlphaMultipliesARange) {
    VertexData straight(4);
    // A count of -1 covers every vertex from the start index.
    straight.scaleAlpha(0, 0.5, -1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(straight.getAlpha(i), 0.5) << "vertex " << i;
    straight.scaleAlpha(1, 0.5);
    EXPECT_EQ(straight.getAlpha(1), 0.25);
    EXPECT_EQ(straight.getAlpha(2), 0.5) << "the default count is one vertex";

    VertexData premultiplied(2, true);
    premultiplied.setUniformColor(0xFFFFFF);
    // Ten vertices from index 0 is cut to the two that exist; vertex 1's red, 1.0 premultiplied,
    // halves to 0.5.
    premultiplied.scaleAlpha(0, 0.5, 10);
    EXPECT_EQ(premultiplied.getAlpha(1), 0.5) << "the count is clamped to the data";
    EXPECT_DOUBLE_EQ(premultiplied.rawData()[kStride + 2], 0.5) << "premultiplied colours follow";

    // Writing the raw alpha bypasses the setter's 0.001 clamp.
    premultiplied.rawData()[5] = 0.0;
    premultiplied.scaleAlpha(0, 1.0, -1);
    EXPECT_EQ(premultiplied.getAlpha(0), 0.0) << "a factor of 1 changes nothing, not even by clamping";
}

// A range of premultiplied vertices scaled at once ends as each scaled on its own through setAlpha,
// also where neighbours share their colour or their alpha but not both, and for white vertices
// below full alpha and vertices white in some channels alone.
TEST(VertexData, ScaleAlphaOfARangeEqualsScalingEachVertex) {
    // Alphas of 0.0005 are stored clamped to 0.001, and 0.6 times that falls below the clamp
    // again, so the range path must clamp as setAlpha does.
    const std::vector<std::pair<std::uint32_t, double>> vertices = {
        {0xFFCC99, 0.9}, {0xFFCC99, 0.9}, {0xFFCC99, 0.5}, {0x336699, 0.5}, {0x336699, 0.5}, {0xFFFFFF, 1.0},
        {0xFFFFFF, 1.0}, {0x000000, 0.0005}, {0x000000, 0.0005}, {0x000000, 0.3}, {0x80FF01, 0.7},
        {0xFFFFFF, 0.4}, {0xFFFF66, 0.4}, {0xFF33FF, 0.4}, {0x66FFFF, 0.4}, {0xFFFFFF, 0.0005}};
    VertexData scaled(static_cast<int>(vertices.size()), true);
    VertexData expected(static_cast<int>(vertices.size()), true);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        scaled.setColorAndAlpha(static_cast<int>(i), vertices[i].first, vertices[i].second);
        expected.setColorAndAlpha(static_cast<int>(i), vertices[i].first, vertices[i].second);
        expected.setAlpha(static_cast<int>(i), expected.getAlpha(static_cast<int>(i)) * 0.6);
    }
    scaled.scaleAlpha(0, 0.6, -1);
    // Comparison is exact, not within a tolerance.
    EXPECT_EQ(numbers(scaled), numbers(expected));
}

TEST(VertexData, TintedUnlessEveryChannelAndAlphaIsOne) {
    for (const bool premultiplied : {false, true}) {
        SCOPED_TRACE(premultiplied ? "premultiplied" : "straight");
        VertexData data(3, premultiplied);
        data.setUniformColor(0xFFFFFF);
        EXPECT_FALSE(data.tinted());
        // One vertex below full alpha is enough to make the data tinted.
        data.setAlpha(2, 0.99);
        EXPECT_TRUE(data.tinted());
        // Data with no vertices is never tinted.
        EXPECT_FALSE(VertexData(0, premultiplied).tinted());
    }
}

TEST(VertexData, CopyTransformedMapsPositionsOnly) {
    const VertexData source = sampleQuad();
    VertexData target(6);
    Matrix rotation;
    rotation.rotate(M_PI / 2);
    rotation.translate(100, 0);
    // Rotation maps (x, y) to (-y, x), then 100 is added to x; vertices 1 and 2, (10, 0) and (0,
    // 20), land at target 2 and 3 as (100, 10) and (80, 0).
    source.copyTransformedTo(target, 2, &rotation, 1, 2);

    Point position;
    target.getPosition(2, position);
    EXPECT_NEAR(position.x, 100.0, 1e-12);
    EXPECT_NEAR(position.y, 10.0, 1e-12);
    target.getPosition(3, position);
    EXPECT_NEAR(position.x, 80.0, 1e-12);
    EXPECT_NEAR(position.y, 0.0, 1e-12);
    for (int v = 0; v < 2; ++v) {
        // From element 2 on, colour and texture coordinates are copied unchanged.
        for (int k = 2; k < kStride; ++k) {
            EXPECT_EQ(target.rawData()[static_cast<std::size_t>((2 + v) * kStride + k)],
                      source.rawData()[static_cast<std::size_t>((1 + v) * kStride + k)])
                << "element " << k << " of copied vertex " << v;
        }
    }
    EXPECT_EQ(std::vector<double>(target.rawData().begin(), target.rawData().begin() + 16), numbers(VertexData(2)))
        << "vertices before the target index are untouched";

    VertexData plain(4);
    // Without arguments the copy starts at target vertex 0 and takes every source vertex.
    source.copyTo(plain);
    EXPECT_EQ(numbers(plain), numbers(source));
}

TEST(VertexData, CopyIntoAShortTargetWritesWhatFitsThenFails) {
    const VertexData source = sampleQuad();
    VertexData target(3);
    // Four vertices at target index 1 in a three-vertex target: source vertices 0 and 1 are
    // written into target 1 and 2 before the RangeError, so the copy is not all-or-nothing.
    EXPECT_THROW(source.copyTo(target, 1), platform::RangeError);
    EXPECT_EQ(std::vector<double>(target.rawData().begin() + kStride, target.rawData().end()),
              std::vector<double>(source.rawData().begin(), source.rawData().begin() + 2 * kStride));
    EXPECT_THROW(source.copyTo(target, -1), platform::RangeError);
}

TEST(VertexData, CloneAndAppendCopyRanges) {
    const VertexData source = sampleQuad(true);
    // clone(2) takes vertex 2 to the end and keeps the premultiplied flag; a start equal to the
    // vertex count gives empty data, while 5 throws.
    const VertexData tail = source.clone(2);
    EXPECT_EQ(tail.numVertices(), 2);
    EXPECT_TRUE(tail.premultipliedAlpha());
    EXPECT_EQ(numbers(tail), std::vector<double>(source.rawData().begin() + 16, source.rawData().end()));
    EXPECT_EQ(source.clone(1, 1).numVertices(), 1);
    EXPECT_EQ(source.clone(4).numVertices(), 0);

    VertexData joined = source.clone(0, 2);
    joined.append(tail);
    EXPECT_EQ(numbers(joined), numbers(source));
    // Appending itself doubles four to eight vertices, the second half equal to the original four.
    joined.append(joined);
    EXPECT_EQ(joined.numVertices(), 8);
    EXPECT_EQ(std::vector<double>(joined.rawData().begin() + 32, joined.rawData().end()), numbers(source)) << "appending itself";
}

TEST(VertexData, TranslateAndTransformMoveVerticesInPlace) {
    VertexData data = sampleQuad();
    // Translation adds to the stored position: (10, 0) becomes (15, -5).
    data.translateVertex(1, 5, -5);
    Point position;
    data.getPosition(1, position);
    EXPECT_EQ(position, Point(15, -5));

    // Matrix(2, 0, 0, 3, 1, 1) maps (x, y) to (2x + 1, 3y + 1) for vertices 2 and 3: (10, 20)
    // becomes (21, 61), while vertex 0 and the texture coordinates stay put.
    data.transformVertex(2, Matrix(2, 0, 0, 3, 1, 1), 2);
    data.getPosition(3, position);
    EXPECT_EQ(position, Point(21, 61));
    data.getPosition(0, position);
    EXPECT_EQ(position, Point(0, 0));
    data.getTexCoords(3, position);
    EXPECT_EQ(position, Point(0.75, 0.25));
}

TEST(VertexData, IndicesOutsideTheDataAreRangeErrors) {
    VertexData data = sampleQuad();
    // transformVertex(3, ..., 2) needs vertices 3 and 4, one past the end of four.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"setPosition(-1)", [&] { data.setPosition(-1, 0, 0); }},
        {"setPosition(4)", [&] { data.setPosition(4, 0, 0); }},
        {"getColor(4)", [&] { data.getColor(4); }},
        {"setTexCoords(9)", [&] { data.setTexCoords(9, 0, 0); }},
        {"transformVertex past the end", [&] { data.transformVertex(3, Matrix(), 2); }},
        {"clone from 5", [&] { data.clone(5); }},
        {"scaleAlpha from -1", [&] { data.scaleAlpha(-1, 0.5); }},
        {"getBounds from 5", [&] { data.getBounds(nullptr, 5); }},
    };
    const std::vector<double> before = numbers(data);
    for (const auto& [name, operation] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(operation(), platform::RangeError);
    }
    // Every range check fails before anything is written.
    EXPECT_EQ(numbers(data), before) << "a failed operation writes nothing";
}

TEST(VertexData, BoundsCoverThePositions) {
    const VertexData empty(0);
    EXPECT_EQ(empty.getBounds(), Rectangle(0, 0, 0, 0));
    const Matrix translation(1, 0, 0, 1, 10, 20);
    // Empty data yields a zero-size rectangle at the transformed origin.
    EXPECT_EQ(empty.getBounds(&translation), Rectangle(10, 20, 0, 0));

    const VertexData quad = sampleQuad();
    EXPECT_EQ(quad.getBounds(), Rectangle(0, 0, 10, 20));
    EXPECT_EQ(quad.getBounds(nullptr, 1, 2), Rectangle(0, 0, 10, 20));
    // Vertices 1 and 2 span the full quad; vertex 2 alone, (0, 20), gives a zero-size rectangle
    // there.
    EXPECT_EQ(quad.getBounds(nullptr, 2, 1), Rectangle(0, 20, 0, 0));

    Matrix rotation;
    rotation.rotate(M_PI / 2);  // (x, y) -> (-y, x)
    Rectangle result(1, 2, 3, 4);
    // A count of -1 means every vertex; rotated, x runs from -20 to 0 and y from 0 to 10.
    Rectangle& returned = quad.getBounds(&rotation, 0, -1, result);
    EXPECT_EQ(&returned, &result) << "the given rectangle is filled and returned";
    EXPECT_NEAR(result.x, -20, 1e-12);
    EXPECT_NEAR(result.y, 0, 1e-12);
    EXPECT_NEAR(result.width, 20, 1e-12);
    EXPECT_NEAR(result.height, 10, 1e-12);
}

TEST(VertexData, ProjectedBoundsSeeThePositionsFromTheCamera) {
    const VertexData quad = sampleQuad();
    const Vector3D camera(0, 0, -10);
    // With the camera at z = -10, points on z = 0 project to themselves; moved to z = 10 they lie
    // twice as far away, so coordinates halve.
    EXPECT_EQ(quad.getBoundsProjected(nullptr, &camera), Rectangle(0, 0, 10, 20)) << "points on the plane stay put";

    Matrix3D pushedBack;
    pushedBack.appendTranslation(0, 0, 10);
    EXPECT_EQ(quad.getBoundsProjected(&pushedBack, &camera), Rectangle(0, 0, 5, 10)) << "twice as far away: half the size";

    Matrix3D shifted;
    shifted.appendTranslation(4, 6, 0);
    // With no vertices the result is the projected origin, moved in-plane to (4, 6).
    EXPECT_EQ(VertexData(0).getBoundsProjected(&shifted, &camera), Rectangle(4, 6, 0, 0)) << "no vertices: the projected origin";

    try {
        quad.getBoundsProjected(nullptr, nullptr);
        ADD_FAILURE() << "no error without a camera position";
    } catch (const platform::ArgumentError& error) {
        EXPECT_EQ(error.message(), "camPos must not be null");
    }
}

TEST(VertexData, ToStringListsEveryVertex) {
    // x and y get one decimal, rgb is lowercase hex without leading zeros, alpha two decimals and
    // u, v four; vertices are separated by ",\n".
    EXPECT_EQ(VertexData(1).toString(), "[VertexData \n  [Vertex 0: x=0.0, y=0.0, rgb=0, a=1.00, u=0.0000, v=0.0000]\n]");

    VertexData data(2, true);
    data.setPosition(0, 1.25, -3.04);
    data.setColorAndAlpha(0, 0xFF8000, 0.125);
    data.setTexCoords(0, 0.03125, 1.0 / 3);
    // 1.25 becomes 1.3, -3.04 becomes -3.0, 0.125 becomes 0.13 and 0.03125 becomes 0.0313.
    EXPECT_EQ(data.toString(),
              "[VertexData \n"
              "  [Vertex 0: x=1.3, y=-3.0, rgb=ff8000, a=0.13, u=0.0313, v=0.3333],\n"
              "  [Vertex 1: x=0.0, y=0.0, rgb=0, a=1.00, u=0.0000, v=0.0000]\n"
              "]")
        << "fixed-point digits with halves rounded up";
}
