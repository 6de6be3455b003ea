#pragma once

#include "platform/geom/Point.h"

namespace platform {

// An axis-aligned rectangle given by its top-left corner and its size. A width or height of 0 or
// below makes it empty; nothing normalises negative sizes implicitly.
struct Rectangle {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    constexpr Rectangle() noexcept = default;
    constexpr Rectangle(double px, double py, double w, double h) noexcept : x(px), y(py), width(w), height(h) {}

    constexpr double left() const noexcept { return x; }
    constexpr double top() const noexcept { return y; }
    constexpr double right() const noexcept { return x + width; }
    constexpr double bottom() const noexcept { return y + height; }

    // Moving the left or top edge keeps the opposite edge in place; moving the right or bottom
    // edge changes only the size.
    constexpr void setLeft(double value) noexcept {
        width += x - value;
        x = value;
    }
    constexpr void setTop(double value) noexcept {
        height += y - value;
        y = value;
    }
    constexpr void setRight(double value) noexcept { width = value - x; }
    constexpr void setBottom(double value) noexcept { height = value - y; }

    constexpr void setTo(double px, double py, double w, double h) noexcept {
        x = px;
        y = py;
        width = w;
        height = h;
    }
    constexpr void setEmpty() noexcept { setTo(0.0, 0.0, 0.0, 0.0); }
    constexpr void copyFrom(const Rectangle& other) noexcept { *this = other; }
    constexpr Rectangle clone() const noexcept { return *this; }

    constexpr bool isEmpty() const noexcept { return width <= 0.0 || height <= 0.0; }

    // Half-open: the left and top edges are inside, the right and bottom edges outside.
    constexpr bool contains(double px, double py) const noexcept {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    constexpr bool containsPoint(const Point& point) const noexcept { return contains(point.x, point.y); }

    // True when the two share an area; rectangles that only touch do not intersect.
    bool intersects(const Rectangle& other) const noexcept;
    // The shared area, or the empty rectangle (0, 0, 0, 0) when there is none.
    Rectangle intersection(const Rectangle& other) const noexcept;
    // The smallest rectangle holding both; an empty operand is ignored.
    Rectangle unionWith(const Rectangle& other) const noexcept;
    // Widens the rectangle by dx on the left and on the right, by dy at the top and at the bottom.
    constexpr void inflate(double dx, double dy) noexcept {
        x -= dx;
        width += 2.0 * dx;
        y -= dy;
        height += 2.0 * dy;
    }

    constexpr bool equals(const Rectangle& other) const noexcept { return *this == other; }
    constexpr bool operator==(const Rectangle&) const noexcept = default;
};

}  // namespace platform
