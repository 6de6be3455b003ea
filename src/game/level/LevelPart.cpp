/*
 * Turns a part's level string into its list of points, marking the end and filling the list out to
 * the part's length.
 */
#include "game/level/LevelPart.h"

#include <utility>

#include "engine/utils/StringUtil.h"

namespace game {

LevelPart::LevelPart(std::string data, int length, std::string_view mode)
    : data(std::move(data)), length(length), mode(mode), levelPoints(phaseLevelStr(this->data)) {
    // This runs before the filling, so the final mark sits on the last parsed point and not on a
    // filler.
    if (length > 0) levelPoints.back()->isFinal = true;
    // Seven points in a part of length 10 give 3 fillers; more points than the length make empty
    // negative and add none.
    empty = length - static_cast<int>(levelPoints.size());
    for (int filler = 0; filler < empty; ++filler) levelPoints.push_back(std::make_shared<LevelPoint>(FILLER_POINT));
}

std::shared_ptr<LevelPoint> LevelPart::getPointByNO(int index) const noexcept {
    if (index < 0 || static_cast<std::size_t>(index) >= levelPoints.size()) return nullptr;
    return levelPoints[static_cast<std::size_t>(index)];
}

std::vector<std::shared_ptr<LevelPoint>> LevelPart::phaseLevelStr(std::string_view text) {
    std::vector<std::shared_ptr<LevelPoint>> points;
    for (const std::string_view piece : vovuvuzo::splitString(text, '/')) points.push_back(std::make_shared<LevelPoint>(piece));
    return points;
}

}  // namespace game
