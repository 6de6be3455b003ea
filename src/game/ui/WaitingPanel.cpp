/*
 * Builds the waiting overlay from a veil and a centred picture, and closes it by counting frames
 * down in an ENTER_FRAME listener that autoClose adds and onClose removes once the count reaches
 * zero.
 */
#include "game/ui/WaitingPanel.h"

#include <memory>

#include "config/app/ConstantsGame.h"
#include "engine/display/Image.h"
#include "engine/events/Event.h"
#include "game/ui/OverlayParts.h"
#include "platform/util/NumberConversion.h"

namespace game {

namespace {

// Turns seconds into frames: 1.5 s gives 90 frames.
constexpr double FRAMES_PER_SECOND = 60.0;

}  // namespace

WaitingPanel::WaitingPanel() {
    addChild(stageVeil(OVERLAY_DIMMING));
    addChild(pictureCentredAt("word_waiting", config::ConstantsGame::STAGE_RECT->height / 2));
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
