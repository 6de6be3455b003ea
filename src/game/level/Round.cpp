/*
 * Tests one circle against another by comparing the squared centre distance with the squared sum
 * of the radii.
 */
#include "game/level/Round.h"

namespace game {

bool Round::isHitRound(const Round& other) const noexcept {
    const double dx = other.x - x;
    const double dy = other.y - y;
    const double reach = l * 0.5 + other.l * 0.5;
    return dx * dx + dy * dy <= reach * reach;
}

}  // namespace game
