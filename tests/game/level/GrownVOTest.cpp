/*
 * Tests which tier a score falls in and the per-tier counts held by the GrownManagerVO singleton.
 * Before each test the fixture initialises the singleton from a null value, so all counts start at
 * 0, and resets it afterwards. count() adds to one tier through the singleton, and GrownVO reads
 * those counts when it decides whether a run falls back and what its level is. The mQuiet member
 * captures trace lines for the whole test. Some tests reset the singleton themselves to show that
 * reading counts before init throws platform::Error.
 */
#include "game/level/GrownVO.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/level/GrownManagerVO.h"
#include "platform/util/Error.h"
#include "platform/util/Value.h"
#include "support/TraceCapture.h"

namespace {

using game::GrownManagerVO;
using game::GrownVO;
using platform::Value;

// A new player's tier counts, made afresh for each test.
class GrownVOTest : public ::testing::Test {
protected:
    void SetUp() override { GrownManagerVO::init(Value::null()); }
    void TearDown() override { GrownManagerVO::resetForTesting(); }

    // Counts tier `type` `times` times.
    static void count(int type, int times) {
        for (int run = 0; run < times; ++run) GrownManagerVO::getInstance()->addExp(type);
    }

    testsupport::TraceCapture mQuiet;
};

// From the table: the tiers start at scores 0, 20, 40, 70 and 100, at part numbers 0, 2, 4, 7 and
// 10. A negative score stays in tier 1. Scores of 200 and above are tier 6 but keep tier 5's
// start.
TEST_F(GrownVOTest, AScoreReachesTheHighestTierWhoseStartItPassed) {
    const struct {
        int score;
        int type;
        int startScore;
        int startPartNO;
    } cases[] = {
        {-5, 1, 0, 0}, {0, 1, 0, 0},    {19, 1, 0, 0},    {20, 2, 20, 2},    {39, 2, 20, 2},   {40, 3, 40, 4},
        {70, 4, 70, 7}, {199, 5, 100, 10}, {200, 6, 100, 10}, {9999, 6, 100, 10},
    };
    for (const auto& example : cases) {
        const GrownVO tier(example.score, 0);
        EXPECT_EQ(tier.type(), example.type) << example.score;
        EXPECT_EQ(tier.startScore(), example.startScore) << example.score;
        EXPECT_EQ(tier.startPartNO(), example.startPartNO) << example.score;
    }
}

// Tier starts from 20 upward are save points, and so is 200. A score of 0 is a tier start but not
// a save point, and 300 is neither.
TEST_F(GrownVOTest, SavePointsAreTheStartsAboveTheFirstTier) {
    for (const auto& [score, isSavePoint] : {std::pair{0, false}, {19, false}, {20, true}, {21, false}, {40, true},
                                             {70, true}, {100, true}, {200, true}, {300, false}}) {
        EXPECT_EQ(GrownVO::isSavePoint(score), isSavePoint) << score;
    }
}

// From the table: at 40 with a last score of 45 the run always falls. With tier 3 counted 10
// times, 41 and 43 fall but 44 does not. A score above the last never falls, while 40 against a
// last of 40 does.
TEST_F(GrownVOTest, ARunThatGainsNothingFromItsCheckpointFallsBack) {
    const struct {
        int score;
        int lastScore;
        int tierThreeCount;
        bool falls;
    } cases[] = {
        {40, 45, 0, true},  {40, 45, 9, true},   {41, 45, 9, false}, {41, 45, 10, true}, {43, 45, 10, true},
        {44, 45, 10, false}, {45, 30, 0, false}, {45, 30, 10, false}, {40, 40, 0, true},  {40, 39, 0, false},
    };
    for (const auto& example : cases) {
        // Re-initialised for each case, so tier 3's count is exactly the case's and not a sum over
        // earlier cases.
        GrownManagerVO::init(Value::null());
        count(3, example.tierThreeCount);
        const GrownVO tier(example.score, example.lastScore);
        EXPECT_EQ(tier.isDownLevel, example.falls)
            << "GrownVO(" << example.score << ", " << example.lastScore << ") with tier 3 counted "
            << example.tierThreeCount << " times";
    }

    // Twenty tier 2 counts still do not make 39 against 39 fall.
    count(2, 20);
    const GrownVO neverFalls(39, 39);
    EXPECT_FALSE(neverFalls.isDownLevel) << "scores up to 39 never fall back";

    // downLevel moves to the tier below: 40 drops from tier 3 to tier 2, which starts at 20. Tier
    // 1 has no tier below and stays where it is.
    GrownVO fallen(40, 45);
    fallen.downLevel();
    EXPECT_EQ(fallen.type(), 2);
    EXPECT_EQ(fallen.startScore(), 20);
    GrownVO first(5, 0);
    first.downLevel();
    EXPECT_EQ(first.type(), 1) << "the first tier stays the first";
}

TEST_F(GrownVOTest, BeatPercentageAndPointsToTheNextTier) {
    const struct {
        int score;
        int beatNum;
        int nextNeed;
    } cases[] = {
        {0, 0, 20}, {20, 20, 20}, {30, 35, 10}, {99, 94, 1}, {100, 95, 100}, {200, 99, -1}, {250, 99, -1},
    };
    for (const auto& example : cases) {
        const GrownVO tier(example.score, 0);
        EXPECT_EQ(tier.beatNum(), example.beatNum) << example.score;
        EXPECT_EQ(tier.nextNeed(), example.nextNeed) << example.score;
    }
}

TEST_F(GrownVOTest, CountingATierStopsAtTheMaximum) {
    GrownVO tier(120, 0);
    EXPECT_FALSE(GrownManagerVO::getInstance()->isMaster()) << "a new player";
    tier.dataAddLV();
    // fromLV is the count before the add and lv() the count after it: 0 and then 1 for tier 5
    // here.
    EXPECT_EQ(tier.fromLV, 0);
    EXPECT_EQ(tier.lv(), 1);
    EXPECT_TRUE(GrownManagerVO::getInstance()->isMaster()) << "tier 5 counted";

    // Starting from 9998, two adds stop at 9999; fromLV shows that the second add began at 9999.
    GrownManagerVO::init(Value::object({{"exp_6", 9998}}));
    GrownVO top(300, 0);
    top.dataAddLV();
    top.dataAddLV();
    EXPECT_EQ(top.fromLV, 9999);
    EXPECT_EQ(top.lv(), 9999) << "a count of 9999 stays 9999";
    GrownManagerVO::init(Value::object({{"exp_6", 2147483647}}));
    top.dataAddLV();
    EXPECT_EQ(top.lv(), 9999) << "a count at the largest int does not overflow";
    // exp_2 is absent from the saved object and reads as 0. isMaster stays true with tier 6
    // counted.
    EXPECT_EQ(GrownManagerVO::getInstance()->getExp(2), 0) << "a missing count reads as 0";
    EXPECT_TRUE(GrownManagerVO::getInstance()->isMaster());
}

TEST_F(GrownVOTest, DifficultyFollowsThePartNumberAlone) {
    count(3, 50);
    // Fifty tier 3 counts change nothing: difficulty is 0 below part 4, 0.3 from 4, 0.6 from 7 and
    // 1.0 from 10 on.
    for (const auto& [partNO, difficulty] :
         {std::pair{0, 0.0}, {3, 0.0}, {4, 0.3}, {6, 0.3}, {7, 0.6}, {9, 0.6}, {10, 1.0}, {19, 1.0}, {100, 1.0}}) {
        EXPECT_EQ(GrownManagerVO::getInstance()->getDifficulty(partNO), difficulty) << partNO;
    }
}

TEST_F(GrownVOTest, TierCountsBeforeInitRaiseAClearError) {
    GrownManagerVO::resetForTesting();
    // A score of 39 gets its tier without reading any counts, so it does not throw; 40 against 45
    // must read tier 3's count and throws.
    EXPECT_EQ(GrownVO(39, 0).type(), 2) << "scores below 40 read no counts";
    try {
        GrownVO tier(40, 45);
        FAIL() << "a score of 40 reads the tier counts";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), "[GrownManagerVO] do first: GrownManagerVO.init(*)");
    }
    // A GrownVO made from a low score works before init, but lv() and dataAddLV() read the counts
    // and throw.
    GrownVO tier(10, 0);
    EXPECT_THROW(tier.lv(), platform::Error);
    EXPECT_THROW(tier.dataAddLV(), platform::Error);
}

TEST_F(GrownVOTest, TheTierCountsAreAValueObjectOfTheirOwn) {
    // The capture is created before init, so the single traced line comes from init itself.
    const testsupport::TraceCapture traces;
    const auto counts = GrownManagerVO::init(Value::null());
    EXPECT_EQ(traces.lines(), std::vector<std::string>{"need override"}) << "the base's update";
    const Value saved = counts->getSaveObject();
    // A fresh save object holds all six counts at 0 and names its type under __mark.
    for (const char* key : {"exp_1", "exp_2", "exp_3", "exp_4", "exp_5", "exp_6"}) EXPECT_EQ(saved[key], Value(0)) << key;
    EXPECT_EQ(saved["__mark"], Value("GrownManagerVO"));
}

}  // namespace
