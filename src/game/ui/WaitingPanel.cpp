#include "game/ui/WaitingPanel.h"

#include <memory>

#include "config/app/ConstantsGame.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/events/Event.h"
#include "game/ui/StageVeil.h"
#include "platform/util/NumberConversion.h"
#include "toolkit/textures/TextureNaming.h"

namespace game {

namespace {

constexpr double VEIL_ALPHA = 0.7;
constexpr double FRAMES_PER_SECOND = 60.0;

}  // namespace

WaitingPanel::WaitingPanel() {
    const platform::Rectangle& stageRect = config::ConstantsGame::STAGE_RECT.value();
    addChild(stageVeil(VEIL_ALPHA));
    auto word = yolt::getImage("word_waiting");
    word->alignPivot();
    word->setX(stageRect.x + stageRect.width / 2);
    word->setY(stageRect.height / 2);
    addChild(word);
}

void WaitingPanel::autoClose(double seconds) {
    closeCount = platform::toInt32(seconds * FRAMES_PER_SECOND);
    addEventListener(vovuvuzo::Event::ENTER_FRAME, this, &WaitingPanel::onClose);
}

void WaitingPanel::onClose() {
    --closeCount;
    if (closeCount > 0) return;
    close();
    removeEventListener(vovuvuzo::Event::ENTER_FRAME, this, &WaitingPanel::onClose);
}

}  // namespace game
