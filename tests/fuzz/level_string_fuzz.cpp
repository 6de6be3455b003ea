// Feeds arbitrary text to the level-string reader as one level part of ten points and reads every
// point the way the play screen does: no text may fail, and every answer must stay in its range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/level/LevelPart.h"
#include "game/level/LevelPoint.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using game::LevelPoint;
    // One part of length 10 in move mode is built from the whole input, so the constructor must
    // accept any text.
    const game::LevelPart part(std::string(reinterpret_cast<const char*>(data), size), 10, game::LevelPart::MODE_MOVE);
    // Even empty or malformed text yields at least ten points.
    fuzzsupport::check(part.levelPoints.size() >= 10, "a part holds at least its length of points");
    int finalPoints = 0;
    for (int index = 0; index < static_cast<int>(part.levelPoints.size()); ++index) {
        const LevelPoint& point = *part.getPointByNO(index);
        finalPoints += point.isFinal ? 1 : 0;
        // Offsets past one step probe shifts beyond the outer lanes; each lane must still index
        // BLOCK_POSI_ARR on the next check.
        for (const int offset : {-7, -1, 0, 1, 6}) {
            const int lane = point.getPosi(offset);
            fuzzsupport::check(lane >= 0 && lane <= 4, "a lane lies in 0..4");
            fuzzsupport::check(point.getBlockY(offset) == LevelPoint::BLOCK_POSI_ARR[static_cast<std::size_t>(lane)],
                               "the gap centre is the lane's");
        }
        // Keeping the power-up between the two codes means getAddPosi only ever sees known codes.
        fuzzsupport::check(point.getPowerup() >= LevelPoint::POWERUP_NO && point.getPowerup() <= LevelPoint::POWERUP_MOVE,
                           "a power-up is one of the obstacles' codes");
        const int addPosi = LevelPoint::getAddPosi(point.getPowerup());
        fuzzsupport::check(addPosi >= -1 && addPosi <= 1, "a power-up shifts by at most one lane");
        // Automatic spacing splits the gap evenly; otherwise the stored extents come back
        // unchanged.
        if (point.isAutoSpacing) {
            fuzzsupport::check(point.getEmptyHeightUP() == point.getEmptyHeightDOWN(), "automatic spacing is even");
        } else {
            fuzzsupport::check(point.getEmptyHeightUP() == point.space_up, "a given upper extent is kept");
            fuzzsupport::check(point.getEmptyHeightDOWN() == point.space_down, "a given lower extent is kept");
        }
    }
    fuzzsupport::check(finalPoints == 1, "exactly one point is final");
    // An index equal to the size must give null, while every index below it was dereferenced
    // above.
    fuzzsupport::check(!part.getPointByNO(static_cast<int>(part.levelPoints.size())), "no point beyond the end");
    return 0;
}
