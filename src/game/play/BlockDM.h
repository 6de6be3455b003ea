#pragma once

#include <memory>

#include "engine/display/Sprite.h"
#include "game/level/HItTester.h"

namespace vovuvuzo {
class Image;
}  // namespace vovuvuzo

namespace game {

// One obstacle: an upper and a lower block around a gap, the icon of the power-up it carries, and
// the collision shapes of both blocks. Its origin is the centre of its lane; the gap reaches
// emptyHeightUP above and emptyHeightDOWN below it. Obstacles are pooled by the play screen.
class BlockDM : public vovuvuzo::Sprite {
public:
    static constexpr int NO = 0;
    static constexpr int UP = 1;
    static constexpr int DOWN = 2;
    static constexpr int MAGNET = 3;
    static constexpr int MOVE = 4;

    BlockDM();

    void updateData(int x, int y, int emptyUp, int emptyDown, int powerup);
    // Drops a glide left from an earlier use.
    void reset() noexcept { remainY = 0.0; }
    void setNoPowerup() { setPowerup(NO); }
    // One frame of the vertical glide toward the lane the eaten power-ups asked for.
    void updateFrame();
    // An up power-up glides the obstacle one lane up, a down power-up one lane down.
    void eatPowerup(int code) noexcept;

    int powerup() const noexcept { return mPowerup; }
    void setPowerup(int value);
    int siteX() const noexcept { return mSiteX; }
    void setSiteX(int value);
    int siteY() const noexcept { return mSiteY; }
    void setSiteY(int value);
    int emptyHeightUP() const noexcept { return mEmptyHeightUP; }
    void setEmptyHeightUP(int value);
    int emptyHeightDOWN() const noexcept { return mEmptyHeightDOWN; }
    void setEmptyHeightDOWN(int value);
    double remainingGlide() const noexcept { return remainY; }

    // The upper shapes, then the lower ones, centred on the obstacle's current position. The list
    // is the obstacle's own and is re-centred on every call.
    const HItTester::ShapeList& getHitObjects();

    const std::shared_ptr<vovuvuzo::Image>& powerIcon() const noexcept { return img_power; }

    std::string_view className() const noexcept override { return "BlockDM"; }

    bool isFinal = false;

private:
    std::shared_ptr<vovuvuzo::Image> iconFor(int code) const;

    int mPowerup = NO;
    int mSiteX = 0;
    int mSiteY = 0;
    int mEmptyHeightUP = 0;
    int mEmptyHeightDOWN = 0;
    double remainY = 0.0;
    std::shared_ptr<vovuvuzo::Image> img_up;
    std::shared_ptr<vovuvuzo::Image> img_down;
    std::shared_ptr<vovuvuzo::Image> img_power;
    HItTester::ShapeList shapes_up;
    HItTester::ShapeList shapes_down;
    HItTester::ShapeList mHitObjects;
};

}  // namespace game
