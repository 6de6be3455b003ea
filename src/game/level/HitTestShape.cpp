/*
 * Moves a shape to its owner's position and refreshes the values derived from the centre.
 */
#include "game/level/HitTestShape.h"

namespace game {

void HitTestShape::setCenter(double px, double py) {
    x = oX + px;
    y = oY + py;
    reCaculate();
}

}  // namespace game
