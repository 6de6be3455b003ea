#pragma once

#include "game/level/HitTestShape.h"

namespace game {

// A rectangle of the given size about its centre, turned by `rotate` (clockwise on screen for a
// positive angle); its edges are those of the unturned rectangle.
class RectangleShape final : public HitTestShape {
public:
    RectangleShape(double x, double y, double width, double height, double rotate);

    double width;
    double height;
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;

protected:
    void reCaculate() override;
};

}  // namespace game
