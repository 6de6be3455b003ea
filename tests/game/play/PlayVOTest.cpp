/*
 * These tests check the PlayVO run state. Block speed and pace depend on the group count and on
 * the stored global factor, which is kept within bounds. Counters stop at the int maximum. A run
 * starts at the tier of the stored last score. A pass sends its events in a fixed order. The end
 * of a run updates the records, the tier counts and the service calls in order. Each test re-inits
 * the GrownManagerVO, GameRecordVO and GameServerVO singletons from null, records service calls
 * through InstalledGameServices and uses a PlayVO of its own rather than the singleton.
 */
#include "game/play/PlayVO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/app/ConstantsGame.h"
#include "engine/events/EventDispatcher.h"
#include "game/app/GameEvent.h"
#include "game/level/GrownManagerVO.h"
#include "platform/util/Value.h"
#include "services/save/GameRecordVO.h"
#include "services/save/GameServerVO.h"
#include "support/RecordingGameServices.h"
#include "support/TraceCapture.h"

namespace {

using game::GameEvent;
using game::GrownManagerVO;
using game::PlayVO;
using platform::Value;
using services::GameRecordVO;
using services::GameServerVO;

// A new player's records and tier counts, recording services, and a run state of its own.
class PlayVOTest : public ::testing::Test {
protected:
    // Re-init from null, so records, tier counts or a factor written by an earlier test do not
    // carry over.
    void SetUp() override {
        GrownManagerVO::init(Value::null());
        GameRecordVO::init(Value::null());
        GameServerVO::init(Value::null());
    }
    // Puts isCN back to true, since the movement test switches it off and would otherwise leave it
    // off for later tests.
    void TearDown() override { config::ConstantsGame::isCN = true; }

    static GameRecordVO& record() { return *GameRecordVO::getInstance(); }
    // Replaces the server record with one that holds only game_global_factor.
    static void useFactor(int percent) { GameServerVO::init(Value::object({{"game_global_factor", percent}})); }

    // Writes the type of every event the run state raises of the given types into `log`.
    void listen(std::vector<std::string>& log, std::initializer_list<std::string_view> types) {
        for (const std::string_view type : types) {
            // The event type is captured by value, so each entry in the log names the type its
            // listener was added for. These listeners are never removed, and they live as long as
            // this test's PlayVO.
            play->addEventListener(type, vovuvuzo::EventListener::of([&log, type] { log.emplace_back(type); }));
        }
    }

    testsupport::TraceCapture mQuiet;
    testsupport::InstalledGameServices services;
    // A PlayVO of the test's own, so events and counts do not touch the shared singleton.
    std::shared_ptr<PlayVO> play = std::make_shared<PlayVO>();
};

TEST_F(PlayVOTest, SpeedAndPaceFollowTheGroupAndTheStoredFactor) {
    const std::vector<int> paceAt120{88, 73, 66, 58, 51, 47, 51, 47, 40, 40, 44, 36, 36, 40, 36, 40, 36, 40, 36, 40, 36, 36};
    const std::vector<int> paceAt100{105, 88, 79, 70, 61, 57, 61, 57, 48, 48, 52, 44, 44, 48, 44, 48, 44, 48, 44, 48, 44, 44};
    const struct {
        int percent;
        double firstSpeed;
        double laterSpeed;
        const std::vector<int>& pace;
    } cases[] = {
        {120, -3.6, -4.32, paceAt120}, {100, -3.0, -3.6, paceAt100}, {0, -3.6, -4.32, paceAt120},
        {-50, -3.6, -4.32, paceAt120},
    };
    for (const auto& example : cases) {
        useFactor(example.percent);
        for (int group = 0; group < 30; ++group) {
            play->blockGroupCount = group;
            // Both pace tables hold 22 entries, so groups 21 to 29 all read the last one.
            const std::size_t entry = static_cast<std::size_t>(std::min(group, 21));
            EXPECT_EQ(play->blockPace(), example.pace[entry]) << "factor " << example.percent << ", group " << group;
            EXPECT_DOUBLE_EQ(play->blockSpeed_X(), group == 0 ? example.firstSpeed : example.laterSpeed)
                << "factor " << example.percent << ", group " << group;
        }
    }
}

// A first-group speed of -3.0 per 100 percent means 20 reads like 50 (-1.5) and 1e9 like 300
// (-9.0), so the stored factor is held within 50 to 300. A stored 0 gives the same -3.6 as 120.
TEST_F(PlayVOTest, AFactorFromTheRecordFileIsKeptWithinTheBoundsOfAReply) {
    const struct {
        double stored;
        double firstSpeed;
    } cases[] = {{0, -3.6}, {20, -1.5}, {50, -1.5}, {300, -9.0}, {1e9, -9.0}};
    play->blockGroupCount = 0;
    for (const auto& example : cases) {
        GameServerVO::init(Value::object({{"game_global_factor", example.stored}}));
        EXPECT_DOUBLE_EQ(play->blockSpeed_X(), example.firstSpeed) << "stored factor " << example.stored;
    }
}

// Play time at the int maximum stays there after a run, and a total of max - 2 plus a score of 5
// stops at max instead of wrapping. addPlayInstance receives the play time, the score and the
// total in that order.
TEST_F(PlayVOTest, ARunKeepsTheCountersAtTheirLargestValue) {
    constexpr int LARGEST = 2147483647;
    record().setPlayTime(LARGEST);
    record().setTotalScore(LARGEST - 2);
    play->setPassCount(5);
    play->endGame();
    EXPECT_EQ(record().playTime(), LARGEST);
    EXPECT_EQ(record().totalScore(), LARGEST);
    EXPECT_EQ(services.calls().front(), "addPlayInstance 2147483647 5 2147483647");
}

// In each case, the stored last score (0, 25, 150, 250 or -5) sets the start part and score: (0,
// 0), (2, 20), (10, 100), (10, 100) and (0, 0). Scores from 150 upward give the same start, and a
// negative one starts at zero.
TEST_F(PlayVOTest, ARunStartsAtTheTierOfTheStoredLastScore) {
    const struct {
        int lastScore;
        int startPart;
        int startScore;
    } cases[] = {{0, 0, 0}, {25, 2, 20}, {150, 10, 100}, {250, 10, 100}, {-5, 0, 0}};
    std::vector<std::string> events;
    listen(events, {PlayVO::UPDATE});
    for (const auto& example : cases) {
        record().setLastScore(example.lastScore);
        // The tier object is cleared before each reset, so a case cannot find the previous case's
        // tier.
        play->grownVO.reset();
        events.clear();
        play->reset();
        EXPECT_EQ(play->blockGroupCount, example.startPart) << "last score " << example.lastScore;
        EXPECT_EQ(play->passCount(), example.startScore) << "last score " << example.lastScore;
        EXPECT_EQ(events.size(), 1u) << "one \"UPDATE\" for the start score";
    }
    play->reset();
    EXPECT_EQ(events.size(), 2u) << "also when the score does not change";

    // The test overrides are put back to -1 right after the one reset, before any check, so they
    // never reach later tests.
    config::ConstantsGame::TEST_START_PART = 10;
    config::ConstantsGame::TEST_START_SCORE = 100;
    play->reset();
    config::ConstantsGame::TEST_START_PART = -1;
    config::ConstantsGame::TEST_START_SCORE = -1;
    EXPECT_EQ(play->blockGroupCount, 10);
    EXPECT_EQ(play->passCount(), 100);
}

// From 19, a pass sends UPDATE, then E_GAME_CHECKPOINT, then E_GAME_PASS_BLOCK. The extra listener
// finds no service call yet, so playPass comes last. In the table, reaching 20, 40, 70, 100 or 200
// adds the checkpoint event, while 21, 41, 150 and 300 send only two events.
TEST_F(PlayVOTest, APassRaisesTheScoreThenTheCheckpointThenThePass) {
    std::vector<std::string> events;
    listen(events, {PlayVO::UPDATE, GameEvent::E_GAME_CHECKPOINT, GameEvent::E_GAME_PASS_BLOCK});
    play->addEventListener(GameEvent::E_GAME_PASS_BLOCK, vovuvuzo::EventListener::of([this] {
        EXPECT_TRUE(services.calls().empty()) << "the pass sound comes after the pass event";
    }));
    play->setPassCount(19);
    events.clear();
    play->newPass();
    EXPECT_EQ(events, (std::vector<std::string>{"UPDATE", "E_GAME_CHECKPOINT", "E_GAME_PASS_BLOCK"}));
    EXPECT_EQ(services.calls(), std::vector<std::string>{"playPass"});

    for (const auto& [score, checkpoint] : {std::pair{21, false}, {40, true}, {41, false}, {70, true}, {100, true},
                                            {150, false}, {200, true}, {300, false}}) {
        play->setPassCount(score - 1);
        events.clear();
        services.calls().clear();
        play->newPass();
        EXPECT_EQ(events.size(), checkpoint ? 3u : 2u) << "reaching " << score;
    }
}

// The move steps for 6 down to 1 are 9, 5, 2, 1, 0, 0. The group panel needs isCN. It shows at a
// play time of 500 but not at 199, unless a run has been counted at tier 6. startNewGame only
// hides the banner.
TEST_F(PlayVOTest, MovementStepsAndTheGroupPanelOffer) {
    const std::vector<double> steps{play->getMoveSequence(6), play->getMoveSequence(5), play->getMoveSequence(4),
                                    play->getMoveSequence(3), play->getMoveSequence(2), play->getMoveSequence(1)};
    EXPECT_EQ(steps, (std::vector<double>{9, 5, 2, 1, 0, 0}));

    config::ConstantsGame::isCN = false;
    record().setPlayTime(500);
    EXPECT_FALSE(play->isShowQGroup()) << "only in a Chinese locale";
    config::ConstantsGame::isCN = true;
    EXPECT_TRUE(play->isShowQGroup());
    record().setPlayTime(199);
    EXPECT_FALSE(play->isShowQGroup());
    GrownManagerVO::getInstance()->addExp(6);
    EXPECT_TRUE(play->isShowQGroup()) << "a player who reached the highest tiers";

    play->startNewGame();
    EXPECT_EQ(services.calls(), std::vector<std::string>{"hideBanner"});
}

// In "beyond the margin", a last score of 45 with tier 3 counted 12 times and a score of 44 stores
// 44, starts the next run at 40 and counts tier 3. With a score of 43 or 40, the stored last score
// becomes 20 at tier 2. Only the first run, being a new best, submits the score and adds a
// best-score record.
TEST_F(PlayVOTest, TheEndOfARunUpdatesTheRecordsAndServicesInOrder) {
    const std::vector<std::string> quietEnd{"pauseBgm", "showBanner"};
    const struct {
        const char* situation;
        int best;
        int todayBest;
        int lastScore;
        int tierThreeCount;
        int score;
        bool isNewRecord;
        bool isNewRecordToday;
        int storedLastScore;
        int nextStartScore;
        int countedTier;
        std::vector<std::string> calls;
    } cases[] = {
        {"first run", 0, 0, 0, 0, 25, true, true, 25, 20, 2,
         {"addPlayInstance 1 25 25", "submitScore 25", "addBestScoreRecord 1 25", "pauseBgm", "showBanner"}},
        {"equal to the best", 30, 10, 30, 0, 30, false, true, 30, 20, 2, {"addPlayInstance 1 30 30", "pauseBgm", "showBanner"}},
        {"no score", 0, 0, 0, 0, 0, false, false, 0, 0, 1, {"addPlayInstance 1 0 0", "pauseBgm", "showBanner"}},
        {"nothing gained on its checkpoint", 60, 60, 45, 0, 40, false, false, 20, 20, 2,
         {"addPlayInstance 1 40 40", "pauseBgm", "showBanner"}},
        {"within the margin of a tier counted ten times", 60, 60, 45, 12, 43, false, false, 20, 20, 2,
         {"addPlayInstance 1 43 43", "pauseBgm", "showBanner"}},
        {"beyond the margin", 60, 60, 45, 12, 44, false, false, 44, 40, 3,
         {"addPlayInstance 1 44 44", "pauseBgm", "showBanner"}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.situation);
        GrownManagerVO::init(Value::null());
        // Counts the tier-3 runs before this one by adding experience at tier 3 that many times.
        for (int run = 0; run < example.tierThreeCount; ++run) GrownManagerVO::getInstance()->addExp(3);
        GameRecordVO::init(Value::null());
        record().setBestScore(example.best);
        record().setBestScoreToday(example.todayBest);
        record().setLastScore(example.lastScore);
        services.calls().clear();
        std::vector<std::string> callsAtEndEvent;
        // Takes a copy of the service calls when E_GAME_END fires. That copy must be exactly the
        // two quiet calls short, so E_GAME_END comes after the record calls and before pauseBgm
        // and showBanner.
        const auto onEnd = vovuvuzo::EventListener::of([&] { callsAtEndEvent = services.calls(); });
        play->addEventListener(GameEvent::E_GAME_END, onEnd);
        play->setPassCount(example.score);

        play->endGame();
        play->removeEventListener(GameEvent::E_GAME_END, onEnd);

        EXPECT_EQ(play->isNewRecord, example.isNewRecord);
        EXPECT_EQ(play->isNewRecordToday, example.isNewRecordToday);
        EXPECT_EQ(record().bestScore(), std::max(example.best, example.score));
        EXPECT_EQ(record().bestScoreToday(), std::max(example.todayBest, example.score));
        EXPECT_EQ(record().playTime(), 1);
        EXPECT_EQ(record().totalScore(), example.score);
        EXPECT_EQ(record().lastScore(), example.storedLastScore);
        EXPECT_EQ(play->getStartPassCount(), example.nextStartScore) << "the next run starts at the run's tier";
        EXPECT_EQ(play->grownVO->type(), example.countedTier);
        // The tier counts are fresh for each case, so the counted tier ends at 1, or at one more
        // than the tier-3 runs counted before.
        EXPECT_EQ(GrownManagerVO::getInstance()->getExp(example.countedTier),
                  example.countedTier == 3 ? example.tierThreeCount + 1 : 1)
            << "the run counts for its tier";
        EXPECT_EQ(services.calls(), example.calls);
        EXPECT_EQ(callsAtEndEvent.size(), example.calls.size() - quietEnd.size())
            << "E_GAME_END comes before the music and the banner";
    }
}

// The interstitial is requested, with argument 1, once the play time reaches 10. At 9 nothing is
// called.
TEST_F(PlayVOTest, TheInterstitialIsAskedForFromTheTenthRun) {
    record().setPlayTime(9);
    play->gameEndShowOver();
    EXPECT_TRUE(services.calls().empty());
    record().setPlayTime(10);
    play->gameEndShowOver();
    EXPECT_EQ(services.calls(), std::vector<std::string>{"showInterstitial 1"});
}

}  // namespace
