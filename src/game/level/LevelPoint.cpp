/*
 * Parses one point's text into lane codes, a power code and extents, then draws its lane and
 * power-up once from the level-generation stream. The lane is read back by offset, and the extents
 * either as given or from the run state's spacing table.
 */
#include "game/level/LevelPoint.h"

#include <algorithm>

#include "engine/utils/StringUtil.h"
#include "game/level/LevelVO.h"
#include "game/play/PlayVO.h"
#include "platform/util/NumberConversion.h"
#include "platform/util/RandomSource.h"

namespace game {

namespace {

// A single lane code of this or more makes a shift point, which has no lane.
constexpr int FIRST_SHIFT_CODE = 10;
constexpr int POWER_MAGNET_CODE = 101;
constexpr int POWER_MOVE_CODE = 102;

double draw() { return platform::RandomSource::shared().next(platform::RandomSource::Stream::LevelGeneration); }

// A numeric field: fractions cut toward zero, anything that is not a number 0.
int integerOf(std::string_view text) { return platform::toInt32(platform::toNumber(text)); }

// The chance of keeping the up or down power-up of the mixed codes 4, 5 and 6.
double keepChance(int powerCode) noexcept {
    switch (powerCode) {
        case 4:
            return 0.5;
        case 5:
            return 0.67;
        default:
            return 0.75;
    }
}

}  // namespace

LevelPoint::LevelPoint(std::string_view text) {
    if (text.empty()) return;
    const std::vector<std::string_view> fields = vovuvuzo::splitString(text, '-');
    // A missing or empty field keeps its default, so "3--60" sets the lane codes and the upper
    // extent only, turns automatic spacing off and leaves the lower extent at 90.
    const auto given = [&fields](std::size_t index) { return index < fields.size() && !fields[index].empty(); };
    if (given(0)) {
        for (const std::string_view code : vovuvuzo::splitString(fields[0], ',')) posiMK.emplace_back(code);
    }
    if (given(1)) powerMK = integerOf(fields[1]);
    if (given(2)) {
        space_up = integerOf(fields[2]);
        isAutoSpacing = false;
    }
    if (given(3)) {
        space_down = integerOf(fields[3]);
        isAutoSpacing = false;
    }
    make();
}

void LevelPoint::make() {
    // The lane draw and the power draw happen for every point whatever its codes, so the stream
    // advances the same way each time; only codes 4 to 6 take a third draw.
    const double laneDraw = draw();
    if (posiMK.size() == 1 && integerOf(posiMK.front()) >= FIRST_SHIFT_CODE) {
        posi = -1;
    } else if (posiMK.empty()) {
        posi = 0;
    } else {
        // The draw scaled by the number of codes picks one of them; e.g. 0.6 with codes "1,3"
        // gives index 1, lane 3.
        posi = integerOf(posiMK[static_cast<std::size_t>(platform::toInt32(laneDraw * static_cast<double>(posiMK.size())))]);
    }
    powerup = POWERUP_NO;
    const double powerDraw = draw();
    if (powerMK == POWER_MAGNET_CODE) {
        powerup = POWERUP_MAGNET;
    } else if (powerMK == POWER_MOVE_CODE) {
        powerup = POWERUP_MOVE;
    } else if (powerMK == 1) {
        powerup = POWERUP_UP;
    } else if (powerMK == 2) {
        powerup = POWERUP_DOWN;
    } else if (powerMK >= 3 && powerMK <= 6) {
        powerup = powerDraw > 0.5 ? POWERUP_DOWN : POWERUP_UP;
        // A draw above the keep chance drops the power-up; e.g. code 5 with a draw of 0.8 ends
        // with none, while code 3 always keeps up or down.
        if (powerMK >= 4 && draw() > keepChance(powerMK)) powerup = POWERUP_NO;
    }
}

int LevelPoint::getPosi(int offset) const noexcept {
    // The result is never negative: lane 3 with offset 4 gives 2, and lane -1 with offset 0 gives
    // 4.
    const long long lane = (static_cast<long long>(posi) + offset) % 5;
    return static_cast<int>(lane < 0 ? lane + 5 : lane);
}

int LevelPoint::getBlockY(int offset) const noexcept {
    return BLOCK_POSI_ARR[static_cast<std::size_t>(getPosi(offset))];
}

int LevelPoint::getEmptyHeightUP() const { return isAutoSpacing ? autoSpacingHeight() : space_up; }

int LevelPoint::getEmptyHeightDOWN() const { return isAutoSpacing ? autoSpacingHeight() : space_down; }

int LevelPoint::autoSpacingHeight() {
    const auto& heights = PlayVO::autoSpacingHeights;
    const int last = static_cast<int>(heights.size()) - 1;
    // A part number below 0 reads the first entry, and one past the table reads the last.
    return heights[static_cast<std::size_t>(std::clamp(LevelVO::getInstance().currentPartNO, 0, last))];
}

int LevelPoint::getAddPosi(int powerup) noexcept {
    if (powerup == POWERUP_UP) return 1;
    if (powerup == POWERUP_DOWN) return -1;
    return 0;
}

}  // namespace game
