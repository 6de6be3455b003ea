/*
 * Builds the two pieces the overlay panels share: a black veil sized to the stage rectangle and a
 * picture centred across it.
 */
#include "game/ui/OverlayParts.h"

#include "config/app/ConstantsGame.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "toolkit/textures/TextureNaming.h"

namespace game {

// Only x is taken from the rectangle; y is left as the quad was made.
std::shared_ptr<vovuvuzo::Quad> stageVeil(double alpha) {
    const platform::Rectangle& stageRect = config::ConstantsGame::STAGE_RECT.value();
    auto veil = std::make_shared<vovuvuzo::Quad>(stageRect.width, stageRect.height, 0x000000);
    veil->setX(stageRect.x);
    veil->setAlpha(alpha);
    return veil;
}

// The pivot is centred before placing, so x and y name the picture's centre.
std::shared_ptr<vovuvuzo::Image> pictureCentredAt(std::string_view name, double y) {
    const platform::Rectangle& stageRect = config::ConstantsGame::STAGE_RECT.value();
    auto picture = yolt::getImage(name);
    picture->alignPivot();
    picture->setX(stageRect.x + stageRect.width / 2);
    picture->setY(y);
    return picture;
}

}  // namespace game
