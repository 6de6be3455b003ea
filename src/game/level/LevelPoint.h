#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// One point of a level string: the lane of an obstacle pair's gap, the power-up the obstacle
// carries and, optionally, how far the gap reaches above and below the lane centre. Its text has
// up to four fields separated by "-": the lane codes (separated by ","), the power code, the upper
// and the lower extent. The random choices (a lane among several codes, up or down for the mixed
// power codes) are drawn once, when the point is made, from the level-generation random stream.
class LevelPoint {
public:
    // Power-ups, as the obstacles know them.
    static constexpr int POWERUP_NO = 0;
    static constexpr int POWERUP_UP = 1;
    static constexpr int POWERUP_DOWN = 2;
    static constexpr int POWERUP_MAGNET = 3;
    static constexpr int POWERUP_MOVE = 4;
    // The height of one lane, and the y of the five lane centres below the top of the play band.
    static constexpr int BLOCK_ONE_HEIGHT = 70;
    static constexpr std::array<int, 5> BLOCK_POSI_ARR{35, 105, 175, 245, 315};

    // The empty text is a point without lane (-1) or power-up, with automatic spacing.
    explicit LevelPoint(std::string_view text);

    // The lane moved by `offset`, wrapped into 0..4.
    int getPosi(int offset) const noexcept;
    int getPowerup() const noexcept { return powerup; }
    // The y of the gap centre within the play band for the lane moved by `offset`.
    int getBlockY(int offset) const noexcept;
    // How far the gap reaches above and below the lane centre: the given extents, or with
    // automatic spacing the run state's table entry for the level sequencer's current part.
    int getEmptyHeightUP() const;
    int getEmptyHeightDOWN() const;
    // The lane offset an obstacle carrying the power-up adds: 1 for up, -1 for down, else 0.
    static int getAddPosi(int powerup) noexcept;

    std::vector<std::string> posiMK;
    int powerMK = 0;
    int space_up = 90;
    int space_down = 90;
    bool isAutoSpacing = true;
    int posi = -1;
    int powerup = POWERUP_NO;
    bool isFinal = false;

private:
    // Draws the lane and the power-up.
    void make();
    static int autoSpacingHeight();
};

}  // namespace game
