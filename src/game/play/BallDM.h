#pragma once

#include <memory>
#include <string_view>

#include "game/level/HItTester.h"
#include "toolkit/boards/YoltCook.h"

namespace vovuvuzo {
class Image;
}  // namespace vovuvuzo

namespace game {

// The player's character: a fixed x in the play band and a y moved by the arrows, either in
// eased step sequences (free movement) or at constant speed to the top or bottom lane (magnet).
// It stays within the band, leaves a "tail" effect where it moves, and gives the hit shapes.
class BallDM : public yolt::YoltCook {
public:
    struct Mode {
        std::string_view label;
    };
    static const Mode MODE_STOP;
    static const Mode MODE_MOVE;
    static const Mode MODE_MAGNET;
    static const Mode M2_IDLE;
    static const Mode M2_MOVE;
    static const Mode M2_FLAP;

    static constexpr int T_WIDTH = 58;
    static constexpr int T_HEIGHT = 50;

    BallDM();

    // Places the character at the start of a run; mode and sub-state stay.
    void reset();
    void setModeMove() noexcept;
    void setModeMagnet() noexcept;
    void goFlap() noexcept { currentM2 = &M2_FLAP; }
    void stopFlap() noexcept { currentM2 = &M2_IDLE; }
    void moveUp() noexcept { move(1, 0); }
    void moveDown() noexcept { move(2, 4); }
    void updateFrame();

    double siteY() const noexcept { return mSiteY; }
    // Clamps into the band and casts a "tail" effect behind the character.
    void setSiteY(double value);

    // The four shapes centred on the character's current position (the character's own list).
    const HItTester::ShapeList& getHitObjects();

    const Mode& mode() const noexcept { return *currentMode; }
    const Mode& subState() const noexcept { return *currentM2; }
    int moveCount() const noexcept { return mMoveCount; }
    const std::shared_ptr<vovuvuzo::Image>& bodyImage() const noexcept { return body; }

    std::string_view className() const noexcept override { return "BallDM"; }

protected:
    const yolt::BoardFieldTable& boardFields() const override;

private:
    void move(int direction, int magnetLane) noexcept;
    void updateMagnet();
    void updateMove();

    const Mode* currentMode = &MODE_STOP;
    const Mode* currentM2 = &M2_IDLE;
    std::shared_ptr<vovuvuzo::Image> body;
    double baseX;
    double baseY;
    int nowPosi = 2;
    int mMoveCount = 0;
    int moveDirection = 0;
    double mSiteY;
    HItTester::ShapeList shapes;
};

}  // namespace game
