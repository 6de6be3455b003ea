/*
 * Traces play events and checks the play screen's invariants for a headless run. The constructor
 * subscribes describers to PlayVO and view events, each tracing a line stamped with the frame that
 * beginFrame set. endFrame is meant for after each frame's turn: it records at most one spawn line
 * and returns the first broken invariant among the running, pooled and not-passed obstacle lists
 * and the character's place.
 */
#include "game/headless/HeadlessProbe.h"

#include <algorithm>

#include "engine/events/EventDispatcher.h"
#include "game/app/GameEvent.h"
#include "game/play/BallDM.h"
#include "game/play/BlockDM.h"
#include "game/play/GameView.h"
#include "game/play/PlayManager.h"
#include "game/play/PlayVO.h"

namespace game {

namespace {

constexpr double CHARACTER_X = 100.0;
constexpr double CHARACTER_TOP = 143.0;
// x must be exactly 100 and y within 143..443.
constexpr double CHARACTER_BOTTOM = 443.0;

// Matches by pointer identity, not by value.
bool holds(const GameView::Blocks& blocks, const BlockDM* block) {
    return std::any_of(blocks.begin(), blocks.end(), [block](const auto& each) { return each.get() == block; });
}

}  // namespace

HeadlessProbe::HeadlessProbe(std::shared_ptr<GameView> view) : mView(std::move(view)) {
    PlayVO& playVO = *PlayVO::getInstance();
    // describe runs when the event fires, so the counts it prints are read at that moment.
    const auto listen = [this](vovuvuzo::EventDispatcher& source, std::string_view type, auto describe) {
        source.addEventListener(type, vovuvuzo::EventListener::of(*this, [this, describe] { trace(describe()); }));
    };
    listen(playVO, GameEvent::E_GAME_PASS_BLOCK,
           [] { return "pass score " + std::to_string(PlayVO::getInstance()->passCount()); });
    listen(playVO, GameEvent::E_GAME_CHECKPOINT,
           [] { return "checkpoint " + std::to_string(PlayVO::getInstance()->passCount()); });
    listen(*mView->tests(), GameEvent::E_GAME_TO_NEW_GROUP,
           [] { return "group " + std::to_string(PlayVO::getInstance()->blockGroupCount); });
    listen(*mView, GameEvent::E_GAME_JUST_HIT, [] { return std::string("hit"); });
    listen(*mView, GameEvent::E_GAME_END, [] { return std::string("end"); });
}

std::optional<std::string> HeadlessProbe::endFrame() {
    probeSpawn();
    std::optional<std::string> broken = brokenInvariant();
    if (broken) broken = "frame " + std::to_string(mFrame) + ": " + *broken;
    return broken;
}

void HeadlessProbe::trace(const std::string& what) { mLines.push_back("frame " + std::to_string(mFrame) + " " + what); }

// A spawn appends the new obstacle to the obstacles not yet passed, which otherwise only lose
// obstacles from the front; a new last obstacle is therefore a spawn of this frame.
void HeadlessProbe::probeSpawn() {
    // Only the last obstacle is compared, so several spawns in one frame give one line, for the
    // newest. An empty list resets mLastSpawned to null, so the next obstacle is traced even when
    // it is a reused one.
    const GameView::Blocks& ahead = mView->notPassArr;
    const BlockDM* last = ahead.empty() ? nullptr : ahead.back().get();
    if (last && last != mLastSpawned) {
        trace("spawn x " + std::to_string(last->siteX()) + " y " + std::to_string(last->siteY()) + " powerup " +
              std::to_string(last->powerup()));
    }
    mLastSpawned = last;
}

std::optional<std::string> HeadlessProbe::brokenInvariant() const {
    // Checks run in a fixed order and only the first failure is returned.
    for (const auto& block : mView->rBlockArr) {
        if (holds(mView->blockPool, block.get())) return "an obstacle is both running and pooled";
        if (!block->visible()) return "a running obstacle is invisible";
    }
    for (const auto& block : mView->blockPool) {
        if (block->visible()) return "a pooled obstacle is visible";
    }
    const auto& layer = *mView->obstacleLayer();
    // Example: 3 running and 5 pooled obstacles require exactly 8 children on the layer.
    if (static_cast<std::size_t>(layer.numChildren()) != mView->rBlockArr.size() + mView->blockPool.size()) {
        return "the obstacles on the layer are not those running and pooled";
    }
    for (const auto& block : mView->notPassArr) {
        if (!holds(mView->rBlockArr, block.get())) return "an obstacle not passed is not running";
    }
    const BallDM& ball = *mView->character();
    // The negated range test also fails a NaN y, which a plain comparison would let through.
    if (ball.x() != CHARACTER_X || !(ball.siteY() >= CHARACTER_TOP && ball.siteY() <= CHARACTER_BOTTOM)) {
        return "the character left its place: x " + std::to_string(ball.x()) + " y " + std::to_string(ball.siteY());
    }
    return std::nullopt;
}

}  // namespace game
