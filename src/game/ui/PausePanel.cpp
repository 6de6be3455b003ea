#include "game/ui/PausePanel.h"

#include "config/app/ConstantsGame.h"
#include "engine/display/Image.h"
#include "game/ui/OverlayParts.h"

namespace game {

namespace {

constexpr double VEIL_ALPHA = 0.7;
// Between the word and the hint under it, in points.
constexpr double HINT_GAP = 12.0;

}  // namespace

PausePanel::PausePanel() {
    addChild(stageVeil(VEIL_ALPHA));
    auto word = pictureCentredAt("word_paused", config::ConstantsGame::STAGE_RECT->height / 2);
    auto hint = pictureCentredAt("word_paused_hint", 0.0);
    hint->setY(word->y() + (word->height() + hint->height()) / 2 + HINT_GAP);
    addChild(word);
    addChild(hint);
}

}  // namespace game
