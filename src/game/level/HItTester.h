#pragma once

#include <memory>
#include <vector>

#include "game/level/HitTestShape.h"

namespace game {

class RectangleShape;
class Round;

// Contact tests between collision shapes. Touching counts as contact. Shapes that are not turned
// are compared by their edges and centres as they are; turned rectangles by the separating axes
// of both rectangles, projected with dot products.
class HItTester {
public:
    using ShapeList = std::vector<std::shared_ptr<HitTestShape>>;

    HItTester() = delete;

    // Whether any shape of `a` touches any shape of `b`; stops at the first contact.
    static bool shapeArrHitTest(const ShapeList& a, const ShapeList& b) noexcept;
    // One pair, by kind; a base shape or null never touches anything.
    static bool shapeHitTest(const HitTestShape* a, const HitTestShape* b) noexcept;

private:
    static bool hitTestRoundToRectangle(const Round& round, const RectangleShape& rectangle) noexcept;
    static bool hitTestRectangleToRectangle(const RectangleShape& a, const RectangleShape& b) noexcept;
};

}  // namespace game
