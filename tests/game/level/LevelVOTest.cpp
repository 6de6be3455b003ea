/*
 * Tests the level sequencer, which plays fixed start parts at the beginning of a run and then
 * picks each later part from difficulty tiers using a scripted level-generation draw. Building the
 * singleton already consumes draws, because it parses the start parts, so each test creates its
 * ScriptedLevelDraws before calling getInstance. SetUp forces runs to begin at part 0 and discards
 * any earlier sequencer. TearDown undoes both. Several tests set public counters such as
 * currentPartNO, currentUsedPart and rPart directly to reach a tier without playing up to it.
 */
#include "game/level/LevelVO.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/app/ConstantsGame.h"
#include "diagnostics/log/Glog.h"
#include "game/level/GrownManagerVO.h"
#include "game/level/ScriptedLevelDraws.h"
#include "platform/util/Value.h"
#include "support/TraceCapture.h"

namespace {

using game::LevelVO;
using leveltest::ScriptedLevelDraws;

// A new player's tier counts, runs from part 0 (through the run state's test switch), and a
// sequencer built afresh under each test's draws.
class LevelVOTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tier counts are built from a null saved value before any sequencer exists.
        game::GrownManagerVO::init(platform::Value::null());
        config::ConstantsGame::TEST_START_PART = 0;
        // Drops the singleton, so the next getInstance builds it again under the current test's
        // draws.
        LevelVO::resetForTesting();
    }
    void TearDown() override {
        // Puts the switch back to -1 before the singletons are cleared, so later suites do not
        // inherit part 0.
        config::ConstantsGame::TEST_START_PART = -1;
        LevelVO::resetForTesting();
        game::GrownManagerVO::resetForTesting();
    }

    // The level string of each part a run plays, from part 0 through part `lastPart`.
    static std::vector<std::string> partsOfARun(LevelVO& levels, int lastPart) {
        std::vector<std::string> parts;
        // Starts a run at the switch's part, which SetUp set to 0.
        levels.reset();
        for (int part = 0; part <= lastPart; ++part) {
            levels.getLevelMark();
            // rPart is read right after a part's first mark, because that call is the one that
            // moved onto the part. The other nine marks then finish it. For example, lastPart 11
            // takes 120 marks.
            parts.push_back(levels.rPart->data);
            for (int point = 1; point < LevelVO::PART_LENGTH; ++point) levels.getLevelMark();
        }
        return parts;
    }

    testsupport::TraceCapture mQuiet;
};

// These are the first two strings of each hard tier. The tests below identify chosen parts by
// comparing rPart->data with them.
const std::string H1A(LevelVO::HARD_ARR_1[0]), H1B(LevelVO::HARD_ARR_1[1]);
const std::string H2A(LevelVO::HARD_ARR_2[0]), H2B(LevelVO::HARD_ARR_2[1]);
const std::string H3A(LevelVO::HARD_ARR_3[0]), H3B(LevelVO::HARD_ARR_3[1]);

TEST_F(LevelVOTest, ARunPlaysTheStartPartsThenChoosesByDifficulty) {
    const struct {
        double draw;
        std::vector<std::string> parts;
    } cases[] = {
        {0.0,
         {std::string(LevelVO::LEVEL_0_3), std::string(LevelVO::LEVEL_0_2), std::string(LevelVO::LEVEL_START_3_B), H1A,
          H1B, H2A, H2B, H1A, H1B, H2A, H2B, H2A}},
        {0.999,
         {std::string(LevelVO::LEVEL_0_3), std::string(LevelVO::LEVEL_0_1), std::string(LevelVO::LEVEL_START_3_A), H1B,
          H2B, H2A, H1A, H3A, H3B, H2B, H2A, H3A}},
    };
    for (const auto& example : cases) {
        // Each case rebuilds the sequencer, so its start parts are parsed again under that case's
        // draw.
        LevelVO::resetForTesting();
        const ScriptedLevelDraws draws({example.draw});
        LevelVO& levels = LevelVO::getInstance();
        // 62 draws are spent before any mark: 20 for each of the three start parts (two per point)
        // plus one choice for each of the two chosen start parts.
        EXPECT_EQ(draws.count(), 62u) << "three start parts of ten points, two of them chosen";
        // Part 0 is the same for both draws, while parts 1 and 2 differ. From part 3 on the
        // strings come from the tiers, and only the 0.999 draw reaches tier 3 within twelve parts,
        // first at part 7.
        EXPECT_EQ(partsOfARun(levels, 11), example.parts) << "every draw " << example.draw;
    }
}

TEST_F(LevelVOTest, StartPartsAreDrawnOncePerProcess) {
    const ScriptedLevelDraws draws({0.3, 0.7});
    LevelVO& levels = LevelVO::getInstance();
    // The comma expression resets before the first mark. The pointer comparison shows the mark is
    // the start part's stored point object itself.
    const std::shared_ptr<game::LevelPoint> first = (levels.reset(), levels.getLevelMark());
    EXPECT_EQ(first, levels.START_LEVEL_1->levelPoints.front()) << "the start part's own points";
    const std::vector<std::string> firstRun = partsOfARun(levels, 2);
    const std::size_t drawsAfterFirstRun = draws.count();
    // The second run takes 30 marks. The 30th chooses part 3, costing one choice plus 20 for its
    // ten points (21 in all), while parts 0 to 2 reuse points parsed at construction.
    EXPECT_EQ(partsOfARun(levels, 2), firstRun);
    EXPECT_EQ(draws.count() - drawsAfterFirstRun, 21u) << "only part 3 is chosen: the start parts are not parsed again";
}

TEST_F(LevelVOTest, EachChosenPartCostsOneDrawAndTenPoints) {
    const ScriptedLevelDraws draws({0.0});
    LevelVO& levels = LevelVO::getInstance();
    levels.reset();
    // 29 marks stop just before the last point of part 2.
    for (int point = 0; point < 3 * LevelVO::PART_LENGTH - 1; ++point) levels.getLevelMark();
    const std::size_t before = draws.count();
    levels.getLevelMark();
    EXPECT_EQ(draws.count() - before, 1u + 20u) << "the last point of part 2 chooses part 3";
    // After returning part 2's last point, the counters already describe the next mark: part 3,
    // point 0, with H1A recorded as used.
    EXPECT_EQ(levels.currentPartNO, 3);
    EXPECT_EQ(levels.currentNOinPart, 0);
    EXPECT_EQ(levels.currentUsedPart, std::vector<std::string>{H1A});
}

TEST_F(LevelVOTest, TheTenthPointOfAPartGetsTheNextPartsSpacing) {
    const ScriptedLevelDraws draws({0.0});
    // Set before reset, which reads the switch at call time.
    config::ConstantsGame::TEST_START_PART = 5;
    LevelVO& levels = LevelVO::getInstance();
    levels.reset();
    for (int point = 1; point <= LevelVO::PART_LENGTH; ++point) {
        const std::shared_ptr<game::LevelPoint> mark = levels.getLevelMark();
        ASSERT_TRUE(mark->isAutoSpacing);
        // Part 5's points use spacing 80. The tenth point already gets part 6's spacing of 70.
        const int expected = point < LevelVO::PART_LENGTH ? 80 : 70;
        EXPECT_EQ(mark->getEmptyHeightUP(), expected) << "point " << point << " of part 5";
        EXPECT_EQ(mark->getEmptyHeightDOWN(), expected) << "point " << point << " of part 5";
    }
    // Jumps the part number without playing. Parts from 10 on all use the table's last value, 50.
    levels.currentPartNO = 40;
    EXPECT_EQ(levels.getLevelMark()->getEmptyHeightUP(), 50) << "the table's last entry from part 10 on";
}

TEST_F(LevelVOTest, ResetStartsTheLevelLogAndTheTiersStartPart) {
    const ScriptedLevelDraws draws({0.0});
    LevelVO& levels = LevelVO::getInstance();
    // Set after the singleton exists, showing that reset rather than construction reads the
    // switch.
    config::ConstantsGame::TEST_START_PART = 7;
    levels.currentUsedPart = {H1A, H1B};
    levels.reset();
    EXPECT_EQ(levels.currentPartNO, 7);
    EXPECT_TRUE(levels.currentUsedPart.empty());
    EXPECT_EQ(levels.rPart, nullptr);
    // The whole log is compared, so nothing may have logged between SetUp and reset.
    EXPECT_EQ(diagnostics::Glog::log(), "********** Start Game **********\n\n_________ new turn:1\n");
}

TEST_F(LevelVOTest, PointsCanBeAskedForBeforeTheFirstReset) {
    const ScriptedLevelDraws draws({0.0});
    LevelVO levels;
    // Setting the part to 3 makes the first mark of a never-reset sequencer choose a tier-1 string
    // at once. Draw 0 picks H1A.
    levels.currentPartNO = 3;
    EXPECT_NE(levels.getLevelMark(), nullptr) << "the list of used strings exists from construction";
    EXPECT_EQ(levels.currentUsedPart, std::vector<std::string>{H1A});
}

TEST_F(LevelVOTest, UsedStringsAreAvoidedAndForgottenAfterFour) {
    const ScriptedLevelDraws draws({0.0});
    LevelVO levels;
    // At part 12 the candidates are H2A, H2B, H3A and H3B.
    levels.currentPartNO = 12;
    levels.currentUsedPart = {H2A, H2B, H3A};
    levels.getLevelMark();
    EXPECT_EQ(levels.rPart->data, H3B) << "the only candidate not used";

    levels.currentUsedPart = {H2A, H2B, H3A, H3B};
    // Clearing rPart makes the next mark choose a part, as on a fresh sequencer.
    levels.rPart = nullptr;
    levels.getLevelMark();
    EXPECT_EQ(levels.rPart->data, H2A) << "more than three used strings empty the list first";
    EXPECT_EQ(levels.currentUsedPart, std::vector<std::string>{H2A});

    levels.currentPartNO = 3;
    // Both tier-1 strings are used, but two is not more than three, so the list is not emptied
    // before the choice.
    levels.currentUsedPart = {H1A, H1B};
    levels.rPart = nullptr;
    levels.getLevelMark();
    EXPECT_EQ(levels.rPart->data, H3A) << "every candidate used: the first hardest string";
    EXPECT_TRUE(levels.currentUsedPart.empty()) << "emptied, and the string not recorded";
}

}  // namespace
