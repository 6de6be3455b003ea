/*
 * Tests LeaderboardPanel in three ways. It checks what refresh shows: row texts, which row is
 * marked latest, and the empty message. It checks which object a touch at a stage point ends on.
 * And, laid over a GameEndPanel that has finished its sequence, it checks that no drawn part of
 * the end panel escapes the veil, shows above the card or is cut by the card's edge. shownBy reads
 * the panel's rows back into a Shown. collectDrawnParts walks a display tree and lists each drawn
 * leaf with its stage bounds and a readable path.
 */
#include "game/ui/LeaderboardPanel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/Juggler.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "game/app/GameServices.h"
#include "game/level/GrownManagerVO.h"
#include "game/ui/BtnRate.h"
#include "game/ui/EndedRun.h"
#include "game/ui/GameEndPanel.h"
#include "game/ui/PanelTestRig.h"
#include "game/ui/RatePlayTitle.h"
#include "platform/util/Value.h"
#include "services/save/GameRecordVO.h"
#include "support/RecordingGameServices.h"
#include "support/TimeZone.h"
#include "toolkit/widgets/YoltButton.h"
#include "toolkit/widgets/YoltTextfield.h"

using paneltest::LoadedPack;

namespace {

using BestRun = services::BestRuns::Run;

// 2026-12-16 12:00 UTC and a day later.
constexpr double DEC_16 = 1797422400000.0;
constexpr double DEC_17 = DEC_16 + 86400000.0;

// The texts of the visible rows, in row order.
struct Shown {
    std::vector<std::string> ranks;
    std::vector<std::string> scores;
    std::vector<std::string> dates;
    // The row the highlight lies behind; -1 when hidden.
    int markedRow;
    // Whether the panel's empty message is visible.
    bool emptyShown;
};

// A row counts only when its rank, score and date are all visible. The check below fails when they
// disagree, so a half-hidden row shows up as a failure instead of being skipped quietly.
Shown shownBy(const game::LeaderboardPanel& panel) {
    Shown shown{{}, {}, {}, -1, panel.empty->visible()};
    for (std::size_t index = 0; index < panel.rows.size(); ++index) {
        const game::LeaderboardPanel::Row& row = panel.rows[index];
        const bool visible = row.rank->visible() && row.score->visible() && row.date->visible();
        EXPECT_EQ(visible, row.rank->visible() || row.score->visible() || row.date->visible()) << "row " << index;
        if (!visible) continue;
        shown.ranks.push_back(row.rank->text());
        shown.scores.push_back(row.score->text());
        shown.dates.push_back(row.date->text());
        // The mark belongs to the row whose rank has exactly its y. A visible mark at no row's y
        // leaves markedRow at -1.
        if (panel.latestMark->visible() && panel.latestMark->y() == row.rank->y()) shown.markedRow = static_cast<int>(index);
    }
    return shown;
}

TEST(LeaderboardPanel, ShowsOneRowPerRunBestFirstMarksTheLatestAndSaysSoWhenThereIsNone) {
    // A fixed zone makes the date text independent of the host's zone.
    const testsupport::TimeZone utc("UTC");
    game::LeaderboardPanel panel;
    std::vector<BestRun> ten;
    // All ten are flagged false, so no row should be marked.
    for (int score = 10; score >= 1; --score) ten.push_back(BestRun{score, platform::Date(DEC_16), false});
    const struct {
        const char* shows;
        std::vector<BestRun> runs;
        bool chinese;
        Shown expected;
    } examples[] = {
        {"three runs, the second the latest, in English",
         {BestRun{42, platform::Date(DEC_17), false}, BestRun{7, platform::Date(DEC_16), true},
          BestRun{3, platform::Date(DEC_16), false}},
         false,
         {{"1", "2", "3"}, {"42", "7", "3"}, {"17 Dec 2026", "16 Dec 2026", "16 Dec 2026"}, 1, false}},
        {"no run", {}, false, {{}, {}, {}, -1, true}},
        {"one run in Chinese",
         {BestRun{5, platform::Date(DEC_17), true}},
         true,
         {{"1"}, {"5"}, {"2026年12月17日"}, 0, false}},
        {"ten runs, the latest not among them",
         ten,
         false,
         {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
          {"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"},
          std::vector<std::string>(10, "16 Dec 2026"),
          -1,
          false}},
    };
    for (const auto& example : examples) {
        // One panel is refreshed again and again, so each example also checks that rows left from
        // the previous refresh are hidden. For example, after three rows, "no run" expects none.
        panel.refresh(example.runs, example.chinese);
        const Shown shown = shownBy(panel);
        EXPECT_EQ(shown.ranks, example.expected.ranks) << example.shows;
        EXPECT_EQ(shown.scores, example.expected.scores) << example.shows;
        EXPECT_EQ(shown.dates, example.expected.dates) << example.shows;
        EXPECT_EQ(shown.markedRow, example.expected.markedRow) << example.shows;
        EXPECT_EQ(shown.emptyShown, example.expected.emptyShown) << example.shows;
    }
}

// The veil takes every touch outside the card; the card's rows and words take none for their own,
// so only the close button is a target on it.
TEST(LeaderboardPanel, ATouchOutsideTheCardEndsOnTheVeilAndOneOnTheCloseButtonOnTheButton) {
    auto panel = std::make_shared<game::LeaderboardPanel>();
    panel->refresh({BestRun{42, platform::Date(DEC_16), true}}, false);
    LoadedPack::stage().addChild(panel);
    // Points near the stage's edges and corners, all off the card.
    for (const auto& [x, y] : {std::pair{187.5, 600.0}, std::pair{5.0, 660.0}, std::pair{370.0, 300.0},
                               std::pair{187.5, 5.0}}) {
        EXPECT_EQ(paneltest::touchTargetAt(x, y), panel->veil) << x << ", " << y;
    }
    platform::Rectangle row;
    // The centre of the first row's score in stage coordinates, so the row test uses the row's
    // real position.
    panel->rows[0].score->getBounds(&LoadedPack::stage(), row);
    for (const auto& [x, y] : {std::pair{187.5, 300.0}, std::pair{row.x + row.width / 2, row.y + row.height / 2},
                               std::pair{187.5, panel->title->y()}}) {
        // Points on the card, on a row and on the title all end on the card itself.
        EXPECT_EQ(paneltest::touchTargetAt(x, y), panel->card) << x << ", " << y;
    }
    platform::Rectangle close;
    panel->btn_close->getBounds(&LoadedPack::stage(), close);
    EXPECT_EQ(paneltest::touchTargetAt(close.x + close.width / 2, close.y + close.height / 2), panel->btn_close);
    LoadedPack::stage().removeChild(panel);
}

// A rectangle's corners, for a message.
std::string spanOf(const platform::Rectangle& bounds) {
    return "(" + std::to_string(bounds.x) + ", " + std::to_string(bounds.y) + ") to (" +
           std::to_string(bounds.right()) + ", " + std::to_string(bounds.bottom()) + ")";
}

// A drawn leaf found by collectDrawnParts. The pointer identifies it, the path names it in
// messages, and the bounds are in stage coordinates.
struct DrawnPart {
    const vovuvuzo::DisplayObject* object;
    std::string name;
    platform::Rectangle bounds;
};

// The parts of the object drawn on the stage: each visible object that draws (not a container),
// with its bounds on the stage, named by the way to it from the object, each step by the name the
// table gives, else the object's own name or class.
void collectDrawnParts(const vovuvuzo::DisplayObject& object, const std::string& name,
                       const std::map<const vovuvuzo::DisplayObject*, std::string>& names,
                       std::vector<DrawnPart>& parts) {
    // A hidden or fully transparent object draws nothing, so its whole subtree is skipped.
    if (!object.visible() || object.alpha() == 0.0) return;
    const auto named = names.find(&object);
    const std::string path =
        name + "/" +
        (named != names.end() ? named->second : object.name().value_or(std::string(object.className())));
    // A container is not listed itself; only its drawn descendants are.
    if (const auto* container = dynamic_cast<const vovuvuzo::DisplayObjectContainer*>(&object)) {
        for (int index = 0; index < container->numChildren(); ++index) {
            collectDrawnParts(*container->getChildAt(index), path, names, parts);
        }
        return;
    }
    platform::Rectangle bounds;
    object.getBounds(&LoadedPack::stage(), bounds);
    // Parts with zero width or height are left out, since they cover nothing.
    if (bounds.width > 0.0 && bounds.height > 0.0) parts.push_back({&object, path, bounds});
}

// Shown over the end panel that shows everything it can (its buttons, the rate button, both new
// records), the leaderboard hides the end panel's card with its title: the veil lies over every
// part of the end panel, and the card over every part that is not wholly below it. Nothing of the
// end panel shows above the card, and no part of it is cut by the card's edge: the end panel's tray
// of buttons shows whole below the card.
TEST(LeaderboardPanel, OverTheEndPanelNothingOfTheEndPanelShowsAboveTheCardOrCutByItsEdge) {
    game::GameServices::install(std::make_shared<testsupport::RecordingGameServices>());
    services::GameRecordVO::init(platform::Value::null());
    game::GrownManagerVO::init(platform::Value::null());
    vovuvuzo::Stage& stage = LoadedPack::stage();
    auto endPanel = std::make_shared<game::GameEndPanel>();
    stage.addChild(endPanel);
    paneltest::EndedRun{.score = 123, .lastScore = 95, .isNewRecord = true, .isNewRecordToday = true, .fromLV = 2,
                        .lv = 3, .playTime = 25, .bestScore = 123, .bestScoreToday = 123}
        .end();
    // Runs up to 600 frames, stopping as soon as btn_gc shows.
    for (int frame = 0; frame < 600 && !endPanel->btn_gc->visible(); ++frame) LoadedPack::runFrames();
    ASSERT_TRUE(endPanel->btn_gc->visible()) << "the end panel never showed its buttons";
    // Gives the panel 120 more frames after its buttons appear before any bounds are measured.
    LoadedPack::runFrames(120);
    auto panel = std::make_shared<game::LeaderboardPanel>();
    panel->refresh({BestRun{123, platform::Date(DEC_16), true}}, false);
    stage.addChild(panel);

    platform::Rectangle veil;
    panel->veil->getBounds(&stage, veil);
    platform::Rectangle card;
    panel->card->getBounds(&stage, card);
    const game::GameEndPanel& end = *endPanel;
    // Field names for the end panel's parts, so failures name them as the code does; every other
    // object falls back to its own name or class.
    const std::map<const vovuvuzo::DisplayObject*, std::string> names{
        {end.bg.get(), "bg"},
        {end.bg_add.get(), "bg_add"},
        {end.title.get(), "title"},
        {end.tip_new_record.get(), "tip_new_record"},
        {end.tip_new_record_today.get(), "tip_new_record_today"},
        {end.btn_restart.get(), "btn_restart"},
        {end.rate_title.get(), "rate_title"},
        {end.rate_play_label.get(), "rate_play_label"},
        {end.rate_play_glow.get(), "rate_play_glow"},
        {end.rate_play_num_label.get(), "rate_play_num_label"},
        {end.num_rate_play_time.get(), "num_rate_play_time"},
        {end.btn_back.get(), "btn_back"},
        {end.btn_gc.get(), "btn_gc"},
        {end.btn_qgroup.get(), "btn_qgroup"},
        {end.btn_rate.get(), "btn_rate"},
        {end.label_today_best.get(), "label_today_best"},
        {end.label_history_best.get(), "label_history_best"},
        {end.num_next_need.get(), "num_next_need"},
        {end.tf_score.get(), "tf_score"},
        {end.tf_today_best.get(), "tf_today_best"},
        {end.tf_history_best.get(), "tf_history_best"},
    };
    std::vector<DrawnPart> parts;
    collectDrawnParts(end, "", names, parts);
    // More than 20 drawn parts shows the end panel was really built and shown.
    ASSERT_GT(parts.size(), 20u) << "the end panel drew little";
    bool titleSeen = false;
    for (const auto& [object, part, bounds] : parts) {
        // The title is the part the card must hide, so it must be among the parts checked.
        titleSeen = titleSeen || object == endPanel->title.get();
        // Every part must lie wholly within the veil.
        EXPECT_TRUE(bounds.x >= veil.x && bounds.right() <= veil.right() && bounds.y >= veil.y &&
                    bounds.bottom() <= veil.bottom())
            << part << " at " << spanOf(bounds) << " is not under the veil";
        EXPECT_GE(bounds.y, card.y) << part << " at " << spanOf(bounds) << " shows above the card's top " << card.y;
        const bool onTheCard = bounds.x >= card.x && bounds.right() <= card.right() && bounds.y >= card.y &&
                               bounds.bottom() <= card.bottom();
        // A part passes if it lies wholly on the card, or starts at or below the card's bottom, as
        // the tray of buttons does; anything across the edge fails.
        EXPECT_TRUE(onTheCard || bounds.y >= card.bottom())
            << part << " at " << spanOf(bounds) << " is cut by the edge of the card at " << spanOf(card);
    }
    EXPECT_TRUE(titleSeen) << "the end panel's title was not among its parts";

    // The leaderboard leaves first, then the juggler is purged before the end panel leaves, so its
    // tweens stop with it.
    stage.removeChild(panel);
    LoadedPack::vovuvuzo().juggler()->purge();
    stage.removeChild(endPanel);
    game::GrownManagerVO::resetForTesting();
    game::GameServices::install(nullptr);
}

}  // namespace
