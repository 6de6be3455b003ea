/*
 * Tests collision checks between circles (Round) and rectangles, plain and turned, through
 * HItTester. Every pair goes through hits(), which asks in both argument orders and records a
 * failure when the answers differ. Most cases repeat at several origins, so only the shapes'
 * positions relative to each other should matter. A shape's position is its centre plus the offset
 * given at construction, and shapes that merely touch count as a hit. A seeded random test checks
 * unturned rectangles against a plain box-overlap formula.
 */
#include "game/level/HItTester.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <random>

#include "game/level/HitTestShape.h"
#include "game/level/RectangleShape.h"
#include "game/level/Round.h"

namespace {

using game::HItTester;
using game::HitTestShape;
using game::RectangleShape;
using game::Round;

// Origins at which every case is repeated: the answers must not depend on where the pair lies.
constexpr double OFFSETS[][2] = {{0, 0}, {100, 50}, {-250.5, 1024.25}, {100000, -3000}};

// The pair's answer in both argument orders, which must agree.
bool hits(const HitTestShape& a, const HitTestShape& b) {
    // The forward answer is returned even when the two orders disagree; the EXPECT only records
    // the failure.
    const bool forward = HItTester::shapeHitTest(&a, &b);
    EXPECT_EQ(forward, HItTester::shapeHitTest(&b, &a)) << "both argument orders agree";
    return forward;
}

TEST(HItTester, CirclesHitUpToTheSumOfTheirRadii) {
    for (const auto& [ox, oy] : OFFSETS) {
        // With 60 as each circle's third argument, centres exactly 60 apart still hit and 60.001
        // apart do not; (36, 48) is also 60 away, checking true distance rather than each axis.
        Round a(0, 0, 60);
        Round b(0, 0, 60);
        a.setCenter(ox, oy);
        b.setCenter(ox + 60, oy);
        EXPECT_TRUE(hits(a, b)) << "touching at " << ox;
        b.setCenter(ox + 60.001, oy);
        EXPECT_FALSE(hits(a, b)) << "apart at " << ox;
        b.setCenter(ox + 36, oy + 48);
        EXPECT_TRUE(hits(a, b)) << "touching on a slant at " << ox;
    }
}

TEST(HItTester, ACircleHitsARectangleWithinItsRadius) {
    const struct {
        double dx;
        double dy;
        bool hit;
        const char* where;
    } cases[] = {
        {80, 0, true, "30 from the right edge"},       {80.001, 0, false, "30.001 from the right edge"},
        {0, -55, true, "30 above the top edge"},       {0, -55.001, false, "30.001 above the top edge"},
        {71.2132, 46.2132, true, "inside on the corner's diagonal"},
        {71.2133, 46.2133, false, "beyond on the corner's diagonal"},
        {10, 5, true, "centre inside"},
    };
    for (const auto& [ox, oy] : OFFSETS) {
        // The rectangle is 100 x 50 around its centre, with edges 50 and 25 away, and a circle of
        // 60 reaches 30. So (80, 0) and (0, -55) touch, a smaller y being above. The corner (50,
        // 25) plus 30 along the diagonal is 21.2132 on each axis, giving 71.2132.
        RectangleShape rectangle(0, 0, 100, 50, 0);
        rectangle.setCenter(ox, oy);
        for (const auto& example : cases) {
            Round circle(example.dx, example.dy, 60);
            circle.setCenter(ox, oy);
            EXPECT_EQ(hits(rectangle, circle), example.hit) << example.where << " at " << ox;
        }
    }
}

TEST(HItTester, RectanglesHitWhenTheyOverlapOrTouch) {
    for (const auto& [ox, oy] : OFFSETS) {
        // Side by side, half-widths of 5 and 5 meet at dx 10. Stacked, half-heights of 10 and 5
        // meet at a distance of 15, which is dx + 5.
        RectangleShape a(0, 0, 10, 20, 0);
        a.setCenter(ox, oy);
        for (const auto& [dx, hit] : {std::pair{9.999, true}, {10.0, true}, {10.001, false}}) {
            RectangleShape b(dx, 5, 10, 4, 0);
            b.setCenter(ox, oy);
            EXPECT_EQ(hits(a, b), hit) << "side by side " << dx << " apart at " << ox;
            RectangleShape below(5, dx + 5, 4, 10, 0);
            below.setCenter(ox, oy);
            EXPECT_EQ(hits(a, below), hit) << "stacked " << dx + 5 << " apart at " << ox;
        }
    }
}

TEST(HItTester, TurnedRectanglesFollowTheirTurn) {
    const double quarter = std::numbers::pi / 2;
    // A 100 x 10 bar across a tall 10 x 100 one: turned by a quarter, the bar lies along it.
    const RectangleShape tall(0, 0, 10, 100, 0);
    // Unturned, the bar spans y 55 to 65 and misses the tall one, which ends at 50. Turned, it
    // spans 10 to 110, just like swapped.
    const RectangleShape farRight(0, 60, 100, 10, 0);
    const RectangleShape farRightTurned(0, 60, 100, 10, quarter);
    const RectangleShape swapped(0, 60, 10, 100, 0);
    EXPECT_FALSE(hits(tall, farRight));
    EXPECT_TRUE(hits(tall, farRightTurned));
    EXPECT_EQ(hits(tall, farRightTurned), hits(tall, swapped)) << "a quarter turn exchanges the sides";

    // A 20 x 20 square turned by an eighth: a diamond whose tips lie 14.14 from its centre.
    const RectangleShape square(0, 0, 20, 20, 0);
    const RectangleShape diamond(0, 0, 20, 20, std::numbers::pi / 4);
    // The box at (15, 15) reaches in to (10, 10), but the diamond's edge there satisfies x + y =
    // 14.14, so they miss. The box at (19, 0) starts at x 14, inside the tip at 14.14; at 19.2 it
    // starts at 14.2 and misses.
    EXPECT_FALSE(hits(diamond, RectangleShape(15, 15, 10, 10, 0))) << "the boxes overlap, the diamond does not";
    EXPECT_TRUE(hits(diamond, RectangleShape(19, 0, 10, 10, 0))) << "the diamond's tip reaches past 14";
    EXPECT_FALSE(hits(diamond, RectangleShape(19.2, 0, 10, 10, 0)));
    const struct {
        double x;
        double y;
        bool hitsSquare;
        bool hitsDiamond;
        const char* where;
    } circles[] = {
        {11.31, 11.31, true, false, "6 beyond the middle of a turned edge"},
        {10.53, 10.53, true, true, "4.9 beyond it"},
        {0, 18, false, true, "above the turned tip"},
    };
    // Circles of 10 reach 5. (11.31, 11.31) lies 1.85 from the square's corner but 6 from the
    // diamond's edge. (10.53, 10.53) lies 4.9 from that edge. (0, 18) lies 3.86 above the
    // diamond's tip but 8 above the square's top.
    for (const auto& circle : circles) {
        EXPECT_EQ(hits(square, Round(circle.x, circle.y, 10)), circle.hitsSquare) << circle.where;
        EXPECT_EQ(hits(diamond, Round(circle.x, circle.y, 10)), circle.hitsDiamond) << circle.where;
    }
}

TEST(HItTester, BaseShapesAndNullNeverHit) {
    // A bare HitTestShape is neither a circle nor a rectangle, so no pair that includes it hits,
    // and a null on either side gives false.
    const HitTestShape base(0, 0, 0);
    const Round circle(0, 0, 60);
    const RectangleShape rectangle(0, 0, 10, 10, 0);
    for (const HitTestShape* shape : std::initializer_list<const HitTestShape*>{&circle, &rectangle, &base}) {
        EXPECT_FALSE(HItTester::shapeHitTest(shape, &base));
        EXPECT_FALSE(HItTester::shapeHitTest(&base, shape));
        EXPECT_FALSE(HItTester::shapeHitTest(shape, nullptr));
        EXPECT_FALSE(HItTester::shapeHitTest(nullptr, shape));
    }
}

TEST(HItTester, ListsHitAtTheirFirstTouchingPair) {
    // near lies 14 from body's centre, where body reaches 10 and near reaches 5, so they overlap;
    // far lies 500 away. One hit between the lists answers true, and an empty list on either side
    // answers false.
    auto far = std::make_shared<Round>(500, 0, 10);
    auto near = std::make_shared<Round>(14, 0, 10);
    auto body = std::make_shared<RectangleShape>(0, 0, 20, 20, 0);
    EXPECT_TRUE(HItTester::shapeArrHitTest({far, body}, {near}));
    EXPECT_FALSE(HItTester::shapeArrHitTest({far}, {near}));
    EXPECT_FALSE(HItTester::shapeArrHitTest({}, {near}));
    EXPECT_FALSE(HItTester::shapeArrHitTest({body}, {}));
}

TEST(HItTester, SetCenterMovesFromTheOwnersOrigin) {
    Round circle(0, -34.35, 30);
    circle.setCenter(100, 50);
    // -34.35 + 50 gives 15.65, and setCenter(0, 0) leaves only the offset.
    EXPECT_DOUBLE_EQ(circle.x, 100);
    EXPECT_DOUBLE_EQ(circle.y, 15.65);
    circle.setCenter(0, 0);
    EXPECT_EQ(circle.x, 0);
    EXPECT_EQ(circle.y, -34.35);
    RectangleShape rectangle(4, -1, 10, 6, 0);
    rectangle.setCenter(10, 20);
    // The offset (4, -1) puts the centre at (14, 19). Half of 10 x 6 then gives left 9, right 19,
    // top 16 and bottom 22.
    EXPECT_EQ(rectangle.left, 9);
    EXPECT_EQ(rectangle.right, 19);
    EXPECT_EQ(rectangle.top, 16);
    EXPECT_EQ(rectangle.bottom, 22);
}

TEST(HItTester, UnturnedRectanglesHitExactlyWhenTheirBoxesOverlap) {
    // A fixed seed gives the same 20000 pairs on every run, so any failure reproduces.
    std::mt19937 generator(20240611);
    // Coordinates on a grid of quarter points, so every edge is exact and touching happens often.
    std::uniform_int_distribution<int> position(-200, 200);
    std::uniform_int_distribution<int> size(1, 80);
    for (int trial = 0; trial < 20000; ++trial) {
        // Positions in quarter points from -50 to 50, and sizes in half points from 0.5 to 40.
        const double ax = position(generator) / 4.0;
        const double ay = position(generator) / 4.0;
        const double aw = size(generator) / 2.0;
        const double ah = size(generator) / 2.0;
        const double bx = position(generator) / 4.0;
        const double by = position(generator) / 4.0;
        const double bw = size(generator) / 2.0;
        const double bh = size(generator) / 2.0;
        // Boxes overlap or touch when, on each axis, their centres lie no farther apart than the
        // sum of their half-sizes. For example, widths 10 and 6 touch at 8 apart. ASSERT stops at
        // the first pair that disagrees.
        const bool overlap = std::abs(ax - bx) <= (aw + bw) / 2 && std::abs(ay - by) <= (ah + bh) / 2;
        ASSERT_EQ(hits(RectangleShape(ax, ay, aw, ah, 0), RectangleShape(bx, by, bw, bh, 0)), overlap)
            << "(" << ax << ", " << ay << ", " << aw << " x " << ah << ") and (" << bx << ", " << by << ", " << bw
            << " x " << bh << ")";
    }
}

}  // namespace
