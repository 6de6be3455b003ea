#include "game/ui/PausePanel.h"

#include "config/app/ConstantsGame.h"
#include "engine/display/Image.h"
#include "game/ui/OverlayParts.h"

namespace game {

namespace {

// Between the word and the hint under it, in points.
constexpr double HINT_GAP = 12.0;

}  // namespace

PausePanel::PausePanel() {
    addChild(stageVeil(OVERLAY_DIMMING));
    auto word = pictureCentredAt("word_paused", config::ConstantsGame::STAGE_RECT->height / 2);
    auto hint = pictureCentredAt("word_paused_hint", 0.0);
    hint->setY(word->y() + (word->height() + hint->height()) / 2 + HINT_GAP);
    addChild(word);
    addChild(hint);
}

}  // namespace game
