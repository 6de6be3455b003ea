/*
 * Tests how a level point is read from its text and how a level part builds its list of points.
 * ScriptedLevelDraws is created before the points and feeds them the given random draws, counting
 * how many are taken, so each case fixes the random choices and checks their number. LevelPart
 * splits its data on "/", pads the list to its length with filler points and marks the last parsed
 * point as final.
 */
#include "game/level/LevelPoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/LevelPart.h"
#include "game/level/LevelVO.h"
#include "game/level/ScriptedLevelDraws.h"

namespace {

using game::LevelPart;
using game::LevelPoint;
using leveltest::ScriptedLevelDraws;

constexpr int NO = LevelPoint::POWERUP_NO;
constexpr int UP = LevelPoint::POWERUP_UP;
constexpr int DOWN = LevelPoint::POWERUP_DOWN;

TEST(LevelPoint, FieldsAreReadAndRandomChoicesDrawnOnce) {
    const struct {
        const char* text;
        std::vector<double> draws;
        int posi;
        int powerup;
        bool isAutoSpacing;
        int up;
        int down;
        std::size_t drawn;
    } cases[] = {
        {"", {0.0}, -1, NO, true, 90, 90, 0},
        {"0-0-44", {0.0}, 0, NO, false, 44, 90, 2},
        {"2-0-0-176", {0.0}, 2, NO, false, 0, 176, 2},
        {"2-0--176", {0.0}, 2, NO, false, 90, 176, 2},
        {"2", {0.0}, 2, NO, true, 90, 90, 2},
        {"1,3-3", {0.0, 0.5}, 1, UP, true, 90, 90, 2},
        {"1,3-3", {0.5, 0.51}, 3, DOWN, true, 90, 90, 2},
        {"x-y", {0.0}, 0, NO, true, 90, 90, 2},
        {"-1", {0.0}, 0, UP, true, 90, 90, 2},
        {"2.9-1.7-44.9", {0.0}, 2, UP, false, 44, 90, 2},
        {"4-2-30-30-99", {0.0}, 4, DOWN, false, 30, 30, 2},
        {"12", {0.9}, -1, NO, true, 90, 90, 2},
        {"12,3", {0.9}, 3, NO, true, 90, 90, 2},
        {"7-0", {0.0}, 7, NO, true, 90, 90, 2},
        {"3-101", {0.0}, 3, LevelPoint::POWERUP_MAGNET, true, 90, 90, 2},
        {"3-102", {0.0}, 3, LevelPoint::POWERUP_MOVE, true, 90, 90, 2},
        {"3-7", {0.0}, 3, NO, true, 90, 90, 2},
        {"3-4", {0.0, 0.6, 0.5}, 3, DOWN, true, 90, 90, 3},
        {"3-4", {0.0, 0.6, 0.51}, 3, NO, true, 90, 90, 3},
        {"3-5", {0.0, 0.0, 0.67}, 3, UP, true, 90, 90, 3},
        {"3-5", {0.0, 0.0, 0.68}, 3, NO, true, 90, 90, 3},
        {"3-6", {0.0, 0.0, 0.75}, 3, UP, true, 90, 90, 3},
        {"3-6", {0.0, 0.0, 0.76}, 3, NO, true, 90, 90, 3},
    };
    for (const auto& example : cases) {
        const ScriptedLevelDraws draws(example.draws);
        const LevelPoint point(example.text);
        SCOPED_TRACE(example.text);
        EXPECT_EQ(point.posi, example.posi);
        EXPECT_EQ(point.getPowerup(), example.powerup);
        EXPECT_EQ(point.isAutoSpacing, example.isAutoSpacing);
        if (!example.isAutoSpacing) {
            EXPECT_EQ(point.getEmptyHeightUP(), example.up);
            EXPECT_EQ(point.getEmptyHeightDOWN(), example.down);
        }
        EXPECT_EQ(draws.count(), example.drawn) << "draws made";
        EXPECT_FALSE(point.isFinal);
    }
}

TEST(LevelPoint, LanesWrapAndGiveTheGapCentre) {
    const ScriptedLevelDraws draws({0.0});
    const struct {
        const char* text;
        int offset;
        int lane;
        int blockY;
    } cases[] = {
        {"", 0, 4, 315}, {"4", 1, 0, 35}, {"0", -1, 4, 315}, {"0", -6, 4, 315}, {"2", 0, 2, 175},
        {"2", 12, 4, 315}, {"7", 0, 2, 175}, {"1", -3, 3, 245},
    };
    for (const auto& example : cases) {
        const LevelPoint point(example.text);
        EXPECT_EQ(point.getPosi(example.offset), example.lane) << example.text << " moved by " << example.offset;
        EXPECT_EQ(point.getBlockY(example.offset), example.blockY) << example.text << " moved by " << example.offset;
    }
    for (const auto& [powerup, add] : {std::pair{NO, 0}, {UP, 1}, {DOWN, -1}, {LevelPoint::POWERUP_MAGNET, 0},
                                       {LevelPoint::POWERUP_MOVE, 0}}) {
        // UP moves the lane by +1, DOWN by -1, and the other powerups leave it unchanged.
        EXPECT_EQ(LevelPoint::getAddPosi(powerup), add) << powerup;
    }
}

TEST(LevelPart, PartsAreFilledToTheirLengthWithTheFinalMarkOnTheLastParsedPoint) {
    const ScriptedLevelDraws draws({0.0, 0.9});
    const struct {
        const char* data;
        std::size_t points;
        int empty;
        int finalIndex;
    } cases[] = {
        {"1-0/2-0/3-0", 10, 7, 2},
        {"0/1/2/3/4/0/1/2/3/4/0/1", 12, -2, 11},
        {"1/2/", 10, 7, 2},
        {"", 10, 9, 0},
    };
    for (const auto& example : cases) {
        const LevelPart part(example.data, 10, LevelPart::MODE_MOVE);
        SCOPED_TRACE(example.data);
        ASSERT_EQ(part.levelPoints.size(), example.points);
        EXPECT_EQ(part.empty, example.empty);
        EXPECT_EQ(part.mode, "move");
        for (int index = 0; index < static_cast<int>(example.points); ++index) {
            EXPECT_EQ(part.getPointByNO(index)->isFinal, index == example.finalIndex) << index;
        }
        // Checked only when the part has fillers; fillers sit in lane 3 and carry UP or DOWN from
        // the draw of 0.9.
        for (int index = example.finalIndex + 1; index < static_cast<int>(example.points) && example.empty > 0; ++index) {
            EXPECT_EQ(part.getPointByNO(index)->posi, 3) << "filler " << index;
            EXPECT_NE(part.getPointByNO(index)->getPowerup(), NO) << "a filler carries up or down";
        }
        // An index past either end returns null.
        EXPECT_EQ(part.getPointByNO(static_cast<int>(example.points)), nullptr);
        EXPECT_EQ(part.getPointByNO(-1), nullptr);
    }
    const LevelPart trailing("1/2/", 10, LevelPart::MODE_MOVE);
    EXPECT_EQ(trailing.getPointByNO(2)->posi, -1) << "the empty point after a trailing \"/\" has no lane";
}

TEST(LevelPart, ParsingDrawsTwiceOrThricePerPoint) {
    const ScriptedLevelDraws draws({0.0});
    const LevelPart part("1/2-4/3-5-40/", 10, LevelPart::MODE_MOVE);
    // Points with powerups 4 and 5 take three draws, even with a height set, and the empty point
    // takes none.
    EXPECT_EQ(draws.count(), 2u + 3u + 3u + 0u + 6u * 2u) << "three points, an empty one, six fillers";
}

}  // namespace
