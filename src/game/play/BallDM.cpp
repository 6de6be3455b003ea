/*
 * Moves the player character vertically at a fixed x in the play band and supplies its collision
 * shapes. `move` records what the arrows ask for, and `updateFrame`, called each frame, carries it
 * out. In move mode the y is moved by a step sequence counted down in `mMoveCount`. In magnet mode
 * it travels at constant speed toward a lane taken from `LevelPoint::BLOCK_POSI_ARR`.
 * `currentMode` picks the behaviour, and `currentM2` gates whether a frame does anything. Every y
 * change goes through `setSiteY`, which clamps and leaves a tail effect.
 */
#include "game/play/BallDM.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/app/ConstantsGame.h"
#include "engine/display/Image.h"
#include "game/level/LevelPoint.h"
#include "game/level/RectangleShape.h"
#include "game/level/Round.h"
#include "game/play/PEManager.h"
#include "game/play/PlayVO.h"
#include "toolkit/textures/TextureNaming.h"

namespace game {

const BallDM::Mode BallDM::MODE_STOP{"stop"};
const BallDM::Mode BallDM::MODE_MOVE{"move"};
const BallDM::Mode BallDM::MODE_MAGNET{"magnet"};
const BallDM::Mode BallDM::M2_IDLE{"2_idle"};
const BallDM::Mode BallDM::M2_MOVE{"2_move"};
const BallDM::Mode BallDM::M2_FLAP{"2_flap"};

namespace {
// NaN marks the start position and site y as not yet set; it compares false with everything until
// `reset` or `setSiteY` gives real values.
constexpr double NOT_SET = std::numeric_limits<double>::quiet_NaN();
const platform::Rectangle& playRect() { return *config::ConstantsGame::PLAY_RECT; }
}  // namespace

BallDM::BallDM()
    : body(yolt::getImage("character_chicken_body_1")),
      baseX(NOT_SET),
      baseY(NOT_SET),
      mSiteY(NOT_SET),
      shapes{std::make_shared<RectangleShape>(4.525, -0.8, 26.35, 21.1, 0.0),
             std::make_shared<Round>(-2.925, -5.15, 30.1), std::make_shared<Round>(19.525, -0.225, 16.25),
             std::make_shared<Round>(5.525, 11.525, 16.25)} {
    setTouchable(false);
    cookXML("character_chicken");
}

const yolt::BoardFieldTable& BallDM::boardFields() const {
    // A function-local static, so the table is built once and shared by every instance.
    static const yolt::BoardFieldTable table{{"body", yolt::boardField(&BallDM::body)}};
    return table;
}

void BallDM::reset() {
    const PlayVO& playVO = *PlayVO::getInstance();
    // Only position is restored here; mode, sub-state, move count and magnet lane keep whatever
    // the last run left.
    baseX = playVO.character_ox;
    baseY = playVO.character_oy;
    setX(baseX);
    setSiteY(baseY);
}

void BallDM::setModeMove() noexcept {
    currentMode = &MODE_MOVE;
    currentM2 = &M2_IDLE;
    // Move mode restarts the step count, while magnet mode keeps the count and the last magnet
    // lane.
    mMoveCount = 0;
}

void BallDM::setModeMagnet() noexcept {
    currentMode = &MODE_MAGNET;
    currentM2 = &M2_IDLE;
}

void BallDM::setSiteY(double value) {
    const platform::Rectangle& band = playRect();
    // Clamps so the whole 50-high character stays in the band. With band y 100 and height 400 the
    // range is [125, 475], so 80 becomes 125.
    mSiteY = std::min(std::max(value, band.y + T_HEIGHT / 2.0), band.y + band.height - T_HEIGHT / 2.0);
    setY(mSiteY);
    PEManager::getInstance()->castDot("tail", x() - 25, y() - 8, 0.1);
}

void BallDM::move(int direction, int magnetLane) noexcept {
    if (currentMode == &MODE_MOVE) {
        // Every call restarts the count, so a held arrow keeps the character moving; only an idle
        // character or a change of direction switches the sub-state.
        mMoveCount = PlayVO::getInstance()->chicken_move_num;
        if (currentM2 == &M2_IDLE || moveDirection != direction) {
            moveDirection = direction;
            currentM2 = &M2_MOVE;
        }
    } else if (currentMode == &MODE_MAGNET) {
        // Only magnet mode uses the lane argument; in stop mode the call does nothing.
        nowPosi = magnetLane;
        currentM2 = &M2_MOVE;
    }
}

void BallDM::updateFrame() {
    // Idle and flap sub-states leave the character still.
    if (currentM2 != &M2_MOVE) return;
    if (currentMode == &MODE_MAGNET) updateMagnet();
    if (currentMode == &MODE_MOVE) updateMove();
}

void BallDM::updateMagnet() {
    // `at()` throws if `nowPosi` is outside the lane table.
    const double target = playRect().y + LevelPoint::BLOCK_POSI_ARR.at(static_cast<std::size_t>(nowPosi));
    const double distance = target - mSiteY;
    // Inside one pixel nothing moves, and the sub-state stays on move.
    if (std::abs(distance) < 1) return;
    const int speed = PlayVO::getInstance()->character_magnet_speed;
    // Example: speed 8 with distance 30 steps 8; with distance 5 it snaps to the target and goes
    // idle.
    if (std::abs(distance) > speed) {
        setSiteY(mSiteY + (distance > 0 ? speed : -speed));
        PEManager::getInstance()->castDot("tail", x() - 20, y(), 0.1);
    } else {
        setSiteY(target);
        currentM2 = &M2_IDLE;
    }
}

void BallDM::updateMove() {
    if (mMoveCount > 0) {
        // The sequence is read from `chicken_move_num` down to 1. Direction 1 lowers y, which is
        // up the screen.
        const double step = PlayVO::getInstance()->getMoveSequence(mMoveCount);
        setSiteY(moveDirection == 1 ? mSiteY - step : mSiteY + step);
        --mMoveCount;
    } else {
        // When the count is used up, one more frame is spent only to return to idle.
        moveDirection = 0;
        currentM2 = &M2_IDLE;
    }
}

const HItTester::ShapeList& BallDM::getHitObjects() {
    // Every shape is centred on the same point, so the constructor's numbers act as that shape's
    // offset and size under `setCenter`.
    for (const auto& shape : shapes) shape->setCenter(x(), y());
    return shapes;
}

}  // namespace game
