/*
 * Builds a rectangle collision shape and keeps its unturned edges half its size around the current
 * centre.
 */
#include "game/level/RectangleShape.h"

namespace game {

RectangleShape::RectangleShape(double x, double y, double width, double height, double rotate)
    : HitTestShape(Kind::Rectangle, x, y, rotate), width(width), height(height) {
    reCaculate();
}

void RectangleShape::reCaculate() {
    left = x - width * 0.5;
    right = x + width * 0.5;
    top = y - height * 0.5;
    bottom = y + height * 0.5;
}

}  // namespace game
