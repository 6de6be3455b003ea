#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/level/LevelPoint.h"

namespace game {

// One part of a run: a level string ("/" between points) parsed into its points, the last parsed
// point marked final, then filled up with "3-3" points to the part's length.
class LevelPart {
public:
    static constexpr std::string_view MODE_MOVE = "move";
    static constexpr std::string_view MODE_AFTER_GRAVITY = "after_grativy";
    static constexpr std::string_view MODE_GRAVITY = "grativy";
    // The text of the points that fill a part up to its length.
    static constexpr std::string_view FILLER_POINT = "3-3";

    LevelPart(std::string data, int length, std::string_view mode);

    // The point at that index; null beyond the points.
    std::shared_ptr<LevelPoint> getPointByNO(int index) const noexcept;

    std::string data;
    int length;
    std::string mode;
    std::vector<std::shared_ptr<LevelPoint>> levelPoints;
    // The length less the parsed points: the number of filler points when positive.
    int empty;

private:
    static std::vector<std::shared_ptr<LevelPoint>> phaseLevelStr(std::string_view text);
};

}  // namespace game
