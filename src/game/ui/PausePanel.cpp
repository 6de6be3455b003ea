#include "game/ui/PausePanel.h"

#include "config/app/ConstantsGame.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "game/ui/StageVeil.h"
#include "toolkit/textures/TextureNaming.h"

namespace game {

namespace {

constexpr double VEIL_ALPHA = 0.7;
// Between the word and the hint under it, in points.
constexpr double HINT_GAP = 12.0;

}  // namespace

PausePanel::PausePanel() {
    const platform::Rectangle& stageRect = config::ConstantsGame::STAGE_RECT.value();
    addChild(stageVeil(VEIL_ALPHA));
    const double middleX = stageRect.x + stageRect.width / 2;
    auto word = yolt::getImage("word_paused");
    word->alignPivot();
    word->setX(middleX);
    word->setY(stageRect.height / 2);
    auto hint = yolt::getImage("word_paused_hint");
    hint->alignPivot();
    hint->setX(middleX);
    hint->setY(word->y() + (word->height() + hint->height()) / 2 + HINT_GAP);
    addChild(word);
    addChild(hint);
}

}  // namespace game
