/*
 * Tests an axis-aligned rectangle built from x, y, width and height, with right = x + width and
 * bottom = y + height. Containment includes the left and top edges but excludes the right and
 * bottom ones. The edge setters move one edge while keeping the opposite one fixed. The tests also
 * cover emptiness, inflate, intersection and union, where an empty rectangle is ignored.
 */
#include <gtest/gtest.h>

#include "platform/geom/Rectangle.h"
#include "support/GeometryPrinters.h"

using platform::Point;
using platform::Rectangle;

TEST(Rectangle, ContainsIsHalfOpen) {
    const Rectangle r(10, 20, 30, 40);
    struct Case {
        Point point;
        bool inside;
    };
    const Case cases[] = {
        {{10, 20}, true},    {{39.999, 59.999}, true}, {{40, 30}, false}, {{20, 60}, false},
        {{9.999, 30}, false}, {{20, 19.999}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.containsPoint(c.point), c.inside) << "(" << c.point.x << ", " << c.point.y << ")";
        EXPECT_EQ(r.contains(c.point.x, c.point.y), c.inside);
    }
    // Zero width makes the rectangle empty, so even its left edge contains nothing.
    EXPECT_FALSE(Rectangle(0, 0, 0, 10).contains(0, 5)) << "an empty rectangle contains nothing";
}

TEST(Rectangle, EdgesAndSetters) {
    Rectangle r(10, 20, 30, 40);
    EXPECT_EQ(r.left(), 10);
    EXPECT_EQ(r.top(), 20);
    EXPECT_EQ(r.right(), 40);
    EXPECT_EQ(r.bottom(), 60);
    r.setLeft(0);
    r.setTop(10);
    // Moving left from 10 to 0 grows the width from 30 to 40; moving top from 20 to 10 grows the
    // height from 40 to 50.
    EXPECT_EQ(r, Rectangle(0, 10, 40, 50)) << "moving left/top keeps right/bottom";
    r.setRight(100);
    r.setBottom(110);
    EXPECT_EQ(r, Rectangle(0, 10, 100, 100));
    r.inflate(5, 10);
    // inflate moves each side out by the given amount: x 0−5, y 10−10, width 100+2·5, height
    // 100+2·10.
    EXPECT_EQ(r, Rectangle(-5, 0, 110, 120));
    EXPECT_FALSE(r.isEmpty());
    r.setEmpty();
    EXPECT_EQ(r, Rectangle());
    EXPECT_TRUE(r.isEmpty());
    // A negative width also counts as empty.
    EXPECT_TRUE(Rectangle(0, 0, -1, 5).isEmpty());
    EXPECT_TRUE(r.equals(Rectangle(0, 0, 0, 0)));
}

TEST(Rectangle, IntersectionAndUnion) {
    const Rectangle a(0, 0, 10, 10);
    struct Case {
        const char* name;
        Rectangle other;
        bool intersects;
        Rectangle intersection;
        Rectangle unionRect;
    };
    const Case cases[] = {
        {"overlap", {5, 5, 10, 10}, true, {5, 5, 5, 5}, {0, 0, 15, 15}},
        {"inside", {2, 3, 4, 5}, true, {2, 3, 4, 5}, {0, 0, 10, 10}},
        {"touching edge", {10, 0, 5, 5}, false, {}, {0, 0, 15, 10}},
        {"disjoint", {20, 20, 5, 5}, false, {}, {0, 0, 25, 25}},
        {"empty operand ignored in union", {50, 50, 0, 0}, false, {}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(a.intersects(c.other), c.intersects);
        EXPECT_EQ(a.intersection(c.other), c.intersection);
        EXPECT_EQ(a.unionWith(c.other), c.unionRect);
    }
    EXPECT_EQ(Rectangle().unionWith(a), a) << "an empty receiver gives the other rectangle";
}
