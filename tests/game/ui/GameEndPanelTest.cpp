/*
 * Drives GameEndPanel through ended runs on the pack's recording contexts and checks which of its
 * parts show, and on which frame. The fixture installs recording services, gives the record and
 * grown managers fresh state, saves ConstantsGame::isCN, and adds a panel whose SHOW_OVER events
 * are logged with the fixture's frame counter. endRun clears the calls, the events and the counter
 * before ending the run, so the frame numbers from runFrames and runUntil count from the run's
 * end. The tests check the panel's layering, the timing of the score count-up and the sequence
 * after it, and the tips, buttons and sound each run's flags choose.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/app/ConstantsGame.h"
#include "engine/animation/Juggler.h"
#include "engine/display/Image.h"
#include "engine/events/Event.h"
#include "game/app/GameEvent.h"
#include "game/app/GameServices.h"
#include "game/level/GrownManagerVO.h"
#include "game/level/GrownVO.h"
#include "game/play/PlayVO.h"
#include "game/ui/BtnRate.h"
#include "game/ui/EndedRun.h"
#include "game/ui/GameEndPanel.h"
#include "game/ui/PanelTestRig.h"
#include "game/ui/RatePlayTitle.h"
#include "platform/util/Value.h"
#include "services/save/GameRecordVO.h"
#include "support/RecordingGameServices.h"
#include "toolkit/textures/TextureNaming.h"

using game::GameEndPanel;
using paneltest::LoadedPack;

namespace {

using paneltest::EndedRun;

// One panel per test sits on the shared stage. The fixture's counter, `frame`, is advanced only
// through runFrames, so the logged SHOW_OVER frames and runUntil's results share one clock.
class GameEndPanelTest : public ::testing::Test {
protected:
    // isCN is saved before any test changes it, so TearDown can restore it.
    void SetUp() override {
        game::GameServices::install(services);
        services::GameRecordVO::init(platform::Value::null());
        game::GrownManagerVO::init(platform::Value::null());
        wasCN = config::ConstantsGame::isCN;
        panel = std::make_shared<GameEndPanel>();
        LoadedPack::stage().addChild(panel);
        // The listener copies the current counter, so showOvers holds the frame numbers on which
        // SHOW_OVER fired, counted from endRun.
        panel->addEventListener(GameEndPanel::SHOW_OVER, vovuvuzo::EventListener::of([this] { showOvers.push_back(frame); }));
    }

    void TearDown() override {
        // The juggler is purged first, so no tween acts on the panel after it is removed and
        // released.
        LoadedPack::vovuvuzo().juggler()->purge();
        LoadedPack::stage().removeChild(panel);
        panel.reset();
        game::GrownManagerVO::resetForTesting();
        game::GameServices::install(nullptr);
        config::ConstantsGame::isCN = wasCN;
    }

    // Clearing here lets one fixture serve several runs in a loop: calls and events from the
    // previous run cannot leak into this one. With the counter at 0, the first frame run
    // afterwards is frame 1.
    void endRun(const EndedRun& run) {
        services->calls.clear();
        showOvers.clear();
        frame = 0;
        run.end();
    }

    // The counter rises before each engine frame, so a SHOW_OVER fired during a frame is logged
    // with that frame's number.
    void runFrames(int count) {
        for (int step = 0; step < count; ++step) {
            ++frame;
            LoadedPack::runFrames();
        }
    }
    // Runs frames until `done` holds; the frame it first held in, or -1 within `limit` frames.
    int runUntil(const std::function<bool()>& done, int limit = 400) {
        // Frames are run one at a time and checked after each. For example, from a counter of 0,
        // if done first holds after the third frame, the result is 3.
        for (int step = 0; step < limit; ++step) {
            runFrames(1);
            if (done()) return frame;
        }
        return -1;
    }

    // The names of the panel's parts that are visible.
    std::set<std::string> visibleParts() const {
        // Each part paired with the name used in the expected sets.
        const std::map<std::string, std::shared_ptr<vovuvuzo::DisplayObject>> parts{
            {"bg", panel->bg},
            {"bg_add", panel->bg_add},
            {"title", panel->title},
            {"tip_new_record", panel->tip_new_record},
            {"tip_new_record_today", panel->tip_new_record_today},
            {"btn_restart", panel->btn_restart},
            {"btn_play_small", panel->btn_play_small},
            {"btn_weixin_share", panel->btn_weixin_share},
            {"rate_title", panel->rate_title},
            {"rate_play_label", panel->rate_play_label},
            {"rate_play_down_label", panel->rate_play_down_label},
            {"rate_play_glow", panel->rate_play_glow},
            {"rate_play_num_label", panel->rate_play_num_label},
            {"num_rate_play_time", panel->num_rate_play_time},
            {"btn_back", panel->btn_back},
            {"btn_gc", panel->btn_gc},
            {"btn_qgroup", panel->btn_qgroup},
            {"btn_rate", panel->btn_rate},
            {"label_today_best", panel->label_today_best},
            {"label_history_best", panel->label_history_best},
            {"num_next_need", panel->num_next_need},
            {"tf_score", panel->tf_score},
            {"tf_today_best", panel->tf_today_best},
            {"tf_history_best", panel->tf_history_best},
        };
        std::set<std::string> visible;
        for (const auto& [name, part] : parts) {
            // A part counts only while it is visible and a direct child of the panel. A visible
            // object that was never added, or that sits under another parent, stays out.
            if (part->visible() && part->parent() == panel.get()) visible.insert(name);
        }
        return visible;
    }

    // Both sets are taken by value, so this returns their union without changing the shared
    // constant sets.
    static std::set<std::string> withButtons(std::set<std::string> parts, std::set<std::string> more) {
        parts.insert(more.begin(), more.end());
        return parts;
    }

    // The same object is installed as the game's services, so every call the panel makes is logged
    // in its `calls`.
    std::shared_ptr<testsupport::RecordingGameServices> services = std::make_shared<testsupport::RecordingGameServices>();
    std::shared_ptr<GameEndPanel> panel;
    std::vector<int> showOvers;
    int frame = 0;
    bool wasCN = true;
};

// The parts any run shows right after endRun, before the count-up. A run that lost a tier adds
// rate_play_down_label.
const std::set<std::string> kAtStart{"bg", "title", "tf_score"};
// The parts every run shows once the sequence ends; each run's flags add tips and buttons through
// withButtons.
const std::set<std::string> kAfterSequence{"bg",
                                           "title",
                                           "tf_score",
                                           "rate_title",
                                           "rate_play_glow",
                                           "rate_play_num_label",
                                           "num_rate_play_time",
                                           "num_next_need",
                                           "rate_play_label",
                                           "btn_restart",
                                           "label_today_best",
                                           "tf_today_best",
                                           "label_history_best",
                                           "tf_history_best",
                                           "btn_back",
                                           "btn_gc",
                                           "bg_add"};

}  // namespace

// The two number displays are the last two children, so they draw above everything else. They take
// their positions from covers that are never attached. The two new-record tips are separate
// objects sharing one texture.
TEST_F(GameEndPanelTest, BuildsItsNumberDisplaysFromTheCoversAboveEverythingElse) {
    const int count = panel->numChildren();
    EXPECT_EQ(panel->getChildAt(count - 2), panel->num_next_need);
    EXPECT_EQ(panel->getChildAt(count - 1), panel->num_rate_play_time);
    EXPECT_EQ(panel->num_next_need->hAlign(), "center");
    EXPECT_EQ(panel->num_rate_play_time->hAlign(), "right");
    EXPECT_EQ(panel->rate_play_num_cover->parent(), nullptr) << "covers are never shown";
    EXPECT_EQ(panel->next_need_num->parent(), nullptr);
    EXPECT_DOUBLE_EQ(panel->num_next_need->x(), panel->next_need_num->x());
    EXPECT_DOUBLE_EQ(panel->num_rate_play_time->y(), panel->rate_play_num_cover->y());
    EXPECT_NE(panel->tip_new_record, panel->tip_new_record_today);
    EXPECT_EQ(panel->tip_new_record->texture(), panel->tip_new_record_today->texture());
}

// Not a new record, so no sound is expected, with a play time of 30 games in the Chinese locale.
TEST_F(GameEndPanelTest, CountsTheScoreThenRunsTheSequenceOnTime) {
    config::ConstantsGame::isCN = true;
    endRun({.score = 100, .lastScore = 90, .fromLV = 3, .lv = 4, .playTime = 30, .bestScore = 150,
            .bestScoreToday = 100});
    EXPECT_EQ(visibleParts(), kAtStart);
    // The score counts up from 0, while both best fields show their final values at once.
    EXPECT_EQ(panel->tf_score->text(), "0");
    EXPECT_EQ(panel->tf_history_best->text(), "150");
    EXPECT_EQ(panel->tf_today_best->text(), "100");

    // The count of 100 lands on frame 65, and the score only pops on the frame after it lands.
    EXPECT_EQ(runUntil([&] { return panel->tf_score->text() == "100"; }), 65) << "a score of 100 counts for 65 frames";
    EXPECT_DOUBLE_EQ(panel->tf_score->scaleX(), 1.0);
    runFrames(1);
    EXPECT_GT(panel->tf_score->scaleX(), 1.0) << "the score pops in the next frame";
    // `start` is the pop frame. The "+ 1" in the checks below counts frames inclusive of it, so
    // the same ranges hold for a score of 0, where the pop is frame 1.
    const int start = frame;

    // The tier count appears 108–109 frames into the sequence. It first shows the count before the
    // run (fromLV 3), and the next-need number comes from GrownVO for this score and the last one.
    const int countShown = runUntil([&] { return panel->num_rate_play_time->visible(); });
    EXPECT_GE(countShown - start + 1, 108);
    EXPECT_LE(countShown - start + 1, 109);
    EXPECT_EQ(panel->num_rate_play_time->num(), 3) << "the count before the run first";
    EXPECT_EQ(panel->num_next_need->num(), game::GrownVO(100, 90).beatNum());
    EXPECT_EQ(panel->rate_title->title->img()->texture(), yolt::getTexture("GameEndPanel_rate_play_name", 5));
    EXPECT_DOUBLE_EQ(panel->rate_title->scaleX(), 1.0) << "the tier title has grown in 0.5 s";
    // The count switches from 3 to 4 between 15 and 18 frames after it appears, partway through
    // its pop.
    runFrames(15);
    EXPECT_EQ(panel->num_rate_play_time->num(), 3) << "until the middle of its pop";
    runFrames(3);
    EXPECT_EQ(panel->num_rate_play_time->num(), 4) << "then the count after the run";

    // SHOW_OVER fires once, 138–139 frames into the sequence, on the same frame runUntil observes.
    const int showOver = runUntil([&] { return !showOvers.empty(); });
    ASSERT_FALSE(showOvers.empty());
    EXPECT_EQ(showOvers.front(), showOver);
    EXPECT_GE(showOvers.front() - start + 1, 138);
    EXPECT_LE(showOvers.front() - start + 1, 139);
    EXPECT_FALSE(panel->btn_restart->visible()) << "SHOW_OVER comes before the buttons";

    // The buttons follow 156–157 frames in; btn_rate and btn_qgroup join because of this play time
    // and the Chinese locale.
    const int buttons = runUntil([&] { return panel->btn_restart->visible(); });
    EXPECT_GE(buttons - start + 1, 156);
    EXPECT_LE(buttons - start + 1, 157);
    EXPECT_EQ(visibleParts(), withButtons(kAfterSequence, {"btn_rate", "btn_qgroup"}))
        << "the 30th game, and tier 5 reached in a Chinese locale";
    // 120 further frames bring no second SHOW_OVER and no call at all.
    runFrames(120);
    EXPECT_EQ(showOvers.size(), 1u);
    EXPECT_TRUE(services->calls.empty()) << "no record, no sound";
}

// With nothing to count, the pop comes on frame 1, so SHOW_OVER lands on frames 138–139 counted
// straight from endRun.
TEST_F(GameEndPanelTest, AScoreOfZeroStartsTheSequenceAtOnce) {
    endRun({.score = 0});
    EXPECT_EQ(panel->tf_score->text(), "0");
    runFrames(1);
    EXPECT_GT(panel->tf_score->scaleX(), 1.0);
    const int showOver = runUntil([&] { return !showOvers.empty(); });
    EXPECT_GE(showOver, 138);
    EXPECT_LE(showOver, 139);
}

// Each case ends a run on the same panel. The first check of each case also proves that the
// previous case's extra parts were hidden again.
TEST_F(GameEndPanelTest, ShowsTipsButtonsAndSoundByTheRunsFlagsAndHidesAllAgainForTheNextRun) {
    struct Case {
        const char* name;
        EndedRun run;
        bool isCN;
        std::set<std::string> more;
        bool sound;
    };
    const Case cases[] = {
        {"neither record, 19th game", {.score = 0, .playTime = 19}, true, {}, false},
        {"only today's best, 20th game",
         {.score = 0, .isNewRecordToday = true, .playTime = 20},
         true,
         {"tip_new_record_today", "btn_rate"},
         true},
        {"both records, lost tier",
         {.score = 45, .lastScore = 45, .isNewRecord = true, .isNewRecordToday = true, .isDownLevel = true,
          .playTime = 5},
         false,
         {"tip_new_record", "tip_new_record_today", "rate_play_down_label"},
         true},
        {"group panel offered", {.score = 0, .playTime = 200}, true, {"btn_rate", "btn_qgroup"}, false},
        {"group panel outside the Chinese locale", {.score = 0, .playTime = 200}, false, {"btn_rate"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config::ConstantsGame::isCN = c.isCN;
        endRun(c.run);
        // Only a run that lost a tier shows rate_play_down_label from the start, so its expected
        // set says which start to expect.
        const bool down = c.more.contains("rate_play_down_label");
        EXPECT_EQ(visibleParts(), down ? withButtons(kAtStart, {"rate_play_down_label"}) : kAtStart);
        // The score plus 160 frames covers the count-up and the 156–157 frames to the buttons for
        // the scores in this table.
        runFrames(c.run.score + 160);
        EXPECT_EQ(visibleParts(), withButtons(kAfterSequence, c.more));
        // Only the cases with a new record expect one "playGameover 1" call. endRun cleared the
        // calls, so each case sees its own.
        EXPECT_EQ(services->calls, c.sound ? std::vector<std::string>{"playGameover 1"} : std::vector<std::string>{});
    }
}
