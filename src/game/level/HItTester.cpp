/*
 * Decides whether collision shapes touch. shapeArrHitTest tries the pairs of two shape lists, and
 * shapeHitTest sends each pair to a test by kind. Edges are used only when neither rectangle is
 * turned; turned rectangles are projected onto the four axes of both, and circles are measured in
 * the rectangle's own frame. Every comparison uses <=, so shapes that only touch count as a hit.
 */
#include "game/level/HItTester.h"

#include <algorithm>
#include <cmath>

#include "game/level/RectangleShape.h"
#include "game/level/Round.h"

namespace game {

namespace {

struct Vector {
    double x;
    double y;
};

double dot(const Vector& a, const Vector& b) noexcept { return a.x * b.x + a.y * b.y; }

// The rectangle's own axes: along its width and along its height, turned with it.
Vector widthAxis(const RectangleShape& rectangle) noexcept {
    // At rotate 0 this is (1, 0); at a quarter turn it is (0, 1).
    return {std::cos(rectangle.rotate), std::sin(rectangle.rotate)};
}
Vector heightAxis(const RectangleShape& rectangle) noexcept {
    return {-std::sin(rectangle.rotate), std::cos(rectangle.rotate)};
}

// Half the length of the rectangle's shadow on the axis.
double projectedHalfLength(const RectangleShape& rectangle, const Vector& axis) noexcept {
    // Each own axis adds its half side times how far it lies along the axis; e.g. a 4 by 2
    // rectangle gives 2 on (1, 0) unturned and 1 after a quarter turn.
    return rectangle.width * 0.5 * std::abs(dot(axis, widthAxis(rectangle))) +
           rectangle.height * 0.5 * std::abs(dot(axis, heightAxis(rectangle)));
}

// Whether the shadows of the two rectangles on the axis overlap or touch.
bool overlapOn(const Vector& axis, const RectangleShape& a, const RectangleShape& b) noexcept {
    const Vector between{b.x - a.x, b.y - a.y};
    // The axis separates the rectangles only when the centres lie farther apart along it than both
    // half shadows together.
    return std::abs(dot(axis, between)) <= projectedHalfLength(a, axis) + projectedHalfLength(b, axis);
}

}  // namespace

bool HItTester::shapeArrHitTest(const ShapeList& a, const ShapeList& b) noexcept {
    for (const std::shared_ptr<HitTestShape>& first : a) {
        for (const std::shared_ptr<HitTestShape>& second : b) {
            if (shapeHitTest(first.get(), second.get())) return true;
        }
    }
    return false;
}

bool HItTester::shapeHitTest(const HitTestShape* a, const HitTestShape* b) noexcept {
    if (!a || !b) return false;
    using Kind = HitTestShape::Kind;
    if (a->kind() == Kind::Rectangle && b->kind() == Kind::Rectangle) {
        return hitTestRectangleToRectangle(static_cast<const RectangleShape&>(*a),
                                           static_cast<const RectangleShape&>(*b));
    }
    if (a->kind() == Kind::Rectangle && b->kind() == Kind::Round) {
        // The arguments are swapped so that the round test always gets the circle first.
        return hitTestRoundToRectangle(static_cast<const Round&>(*b), static_cast<const RectangleShape&>(*a));
    }
    if (a->kind() == Kind::Round && b->kind() == Kind::Rectangle) {
        return hitTestRoundToRectangle(static_cast<const Round&>(*a), static_cast<const RectangleShape&>(*b));
    }
    if (a->kind() == Kind::Round && b->kind() == Kind::Round) {
        return static_cast<const Round&>(*a).isHitRound(static_cast<const Round&>(*b));
    }
    return false;
}

// The circle's centre in the rectangle's own frame, then its distance to the nearest point of the
// rectangle against the radius.
bool HItTester::hitTestRoundToRectangle(const Round& round, const RectangleShape& rectangle) noexcept {
    double dx = round.x - rectangle.x;
    double dy = round.y - rectangle.y;
    if (rectangle.rotate != 0.0) {
        const Vector between{dx, dy};
        dx = dot(between, widthAxis(rectangle));
        dy = dot(between, heightAxis(rectangle));
    }
    const double nearestX = std::max(std::min(dx, rectangle.width * 0.5), rectangle.width * -0.5);
    const double nearestY = std::max(std::min(dy, rectangle.height * 0.5), rectangle.height * -0.5);
    const double radius = round.l * 0.5;
    // Squared distance against squared radius needs no root; e.g. a 10 by 4 rectangle at the
    // origin and a circle of l 4 at (7, 0) give nearest point (5, 0), distance 2 and radius 2, a
    // hit.
    return (nearestX - dx) * (nearestX - dx) + (nearestY - dy) * (nearestY - dy) <= radius * radius;
}

bool HItTester::hitTestRectangleToRectangle(const RectangleShape& a, const RectangleShape& b) noexcept {
    if (a.rotate == 0.0 && b.rotate == 0.0) {
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    }
    return overlapOn(widthAxis(a), a, b) && overlapOn(heightAxis(a), a, b) && overlapOn(widthAxis(b), a, b) &&
           overlapOn(heightAxis(b), a, b);
}

}  // namespace game
