/*
 * Builds a black quad the size of the stage rectangle, moved to the rectangle's x, at the alpha
 * the caller gives.
 */
#include "game/ui/StageVeil.h"

#include "config/app/ConstantsGame.h"
#include "engine/display/Quad.h"

namespace game {

std::shared_ptr<vovuvuzo::Quad> stageVeil(double alpha) {
    const platform::Rectangle& stageRect = config::ConstantsGame::STAGE_RECT.value();
    auto veil = std::make_shared<vovuvuzo::Quad>(stageRect.width, stageRect.height, 0x000000);
    veil->setX(stageRect.x);
    veil->setAlpha(alpha);
    return veil;
}

}  // namespace game
