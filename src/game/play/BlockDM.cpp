/*
 * Holds one obstacle: upper and lower block images around a gap, a power-up icon, and two groups
 * of collision shapes. `updateData` places the obstacle and its gap edges and swaps the icon.
 * `updateFrame` glides it vertically by whatever `eatPowerup` has queued in `remainY`.
 * `getHitObjects` moves the shapes onto the current gap edges before they are tested.
 */
#include "game/play/BlockDM.h"

#include <cmath>

#include "engine/display/Image.h"
#include "game/level/LevelPoint.h"
#include "game/level/RectangleShape.h"
#include "game/level/Round.h"
#include "game/play/PlayVO.h"
#include "platform/util/NumberConversion.h"
#include "toolkit/textures/TextureNaming.h"

namespace game {

BlockDM::BlockDM()
    : img_up(yolt::getImage("block_wind_bg")),
      img_down(yolt::getImage("block_wind_bg")),
      img_power(yolt::getImage("powerup_gravity")),
      shapes_up{std::make_shared<RectangleShape>(0.0, -198.875, 50.0, 353.0, 0.0),
                std::make_shared<Round>(0.0, -364.85, 60.0), std::make_shared<Round>(0.0, -34.35, 60.0)},
      shapes_down{std::make_shared<RectangleShape>(0.5, 200.475, 50.0, 353.0, 0.0),
                  std::make_shared<Round>(0.0, 34.5, 60.0), std::make_shared<Round>(0.0, 365.0, 60.0)} {
    setTouchable(false);
    addChild(img_up);
    addChild(img_down);
    addChild(img_power);
    // The upper image hangs from its bottom edge and the lower one stands on its top edge, so
    // their y values are the gap edges.
    img_up->alignPivot("center", "bottom");
    img_down->alignPivot("center", "top");
    img_power->alignPivot("center", "center");
    // `mHitObjects` holds the same shape objects as the two groups, so re-centring the groups also
    // updates this combined list.
    mHitObjects.insert(mHitObjects.end(), shapes_up.begin(), shapes_up.end());
    mHitObjects.insert(mHitObjects.end(), shapes_down.begin(), shapes_down.end());
}

void BlockDM::updateData(int x, int y, int emptyUp, int emptyDown, int powerup) {
    setSiteX(x);
    setSiteY(y);
    setEmptyHeightUP(emptyUp);
    setEmptyHeightDOWN(emptyDown);
    setPowerup(powerup);
}

void BlockDM::updateFrame() {
    // With nothing queued the obstacle stays where it is.
    if (remainY == 0.0) return;
    const double speed = PlayVO::getInstance()->block_speed_y;
    const double sign = remainY / std::abs(remainY);
    // The last step takes exactly what remains, so `remainY` ends at zero. Example: -25 with speed
    // 10 goes -10, -10, -5. The sign comes from `remainY`; the sign of the speed is ignored.
    const double step = std::abs(speed) >= std::abs(remainY) ? remainY : sign * speed;
    setSiteY(platform::toInt32(mSiteY + step));
    remainY -= step;
}

void BlockDM::eatPowerup(int code) noexcept {
    // Requests accumulate, so two up power-ups queue two lanes; other codes change nothing.
    if (code == UP) remainY -= LevelPoint::BLOCK_ONE_HEIGHT;
    if (code == DOWN) remainY += LevelPoint::BLOCK_ONE_HEIGHT;
}

// No power-up takes the icon off the display and keeps it; any other code shows a fresh icon of
// its own. The move power-up shows the switched-off magnet rather than whatever icon the obstacle
// carried before it was pooled.
void BlockDM::setPowerup(int value) {
    mPowerup = value;
    if (value == NO) {
        // The icon object is kept, so a later icon can take its position.
        img_power->removeFromParent();
        return;
    }
    std::shared_ptr<vovuvuzo::Image> icon = iconFor(value);
    // An unknown code keeps the current icon, while `mPowerup` still records the new code.
    if (!icon) return;
    // The new icon takes over the old icon's position before the old one leaves the display.
    icon->setX(img_power->x());
    icon->setY(img_power->y());
    icon->alignPivot("center", "center");
    img_power->removeFromParent(true);
    img_power = std::move(icon);
    addChild(img_power);
}

std::shared_ptr<vovuvuzo::Image> BlockDM::iconFor(int code) const {
    switch (code) {
        case UP: return yolt::getImage("powerup_up");
        case DOWN: return yolt::getImage("powerup_down");
        case MAGNET: return yolt::getImage("powerup_gravity");
        case MOVE: return yolt::getImage("powerup_gravity_off");
        default: return nullptr;
    }
}

void BlockDM::setSiteX(int value) {
    mSiteX = value;
    setX(value);
}

void BlockDM::setSiteY(int value) {
    mSiteY = value;
    setY(value);
}

void BlockDM::setEmptyHeightUP(int value) {
    mEmptyHeightUP = value;
    // Negated so the upper block sits above the lane centre; an empty height of 80 puts it at -80.
    img_up->setY(-value);
}

void BlockDM::setEmptyHeightDOWN(int value) {
    mEmptyHeightDOWN = value;
    img_down->setY(value);
}

const HItTester::ShapeList& BlockDM::getHitObjects() {
    // Each group is centred on its own gap edge, so its shape offsets are measured from that edge.
    for (const auto& shape : shapes_up) shape->setCenter(x(), y() - mEmptyHeightUP);
    for (const auto& shape : shapes_down) shape->setCenter(x(), y() + mEmptyHeightDOWN);
    return mHitObjects;
}

}  // namespace game
