#pragma once

#include "game/level/HitTestShape.h"

namespace game {

// A circle of diameter l.
class Round final : public HitTestShape {
public:
    Round(double x, double y, double l) : HitTestShape(Kind::Round, x, y, 0.0), l(l) {}

    // The circles hit when their centres are at most the sum of their radii apart (touching hits).
    bool isHitRound(const Round& other) const noexcept;

    double l;
};

}  // namespace game
