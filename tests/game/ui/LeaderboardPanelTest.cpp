#include "game/ui/LeaderboardPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Stage.h"
#include "game/ui/PanelTestRig.h"
#include "support/TimeZone.h"
#include "toolkit/widgets/YoltButton.h"
#include "toolkit/widgets/YoltTextfield.h"

using paneltest::LoadedPack;

namespace {

using BestRun = services::BestRuns::Run;

// 2026-12-16 12:00 UTC and a day later.
constexpr double DEC_16 = 1797422400000.0;
constexpr double DEC_17 = DEC_16 + 86400000.0;

struct Shown {
    std::vector<std::string> ranks;
    std::vector<std::string> scores;
    std::vector<std::string> dates;
    // The row the highlight lies behind; -1 when hidden.
    int markedRow;
    bool emptyShown;
};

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
        if (panel.latestMark->visible() && panel.latestMark->y() == row.rank->y()) shown.markedRow = static_cast<int>(index);
    }
    return shown;
}

TEST(LeaderboardPanel, ShowsOneRowPerRunBestFirstMarksTheLatestAndSaysSoWhenThereIsNone) {
    const testsupport::TimeZone utc("UTC");
    game::LeaderboardPanel panel;
    std::vector<BestRun> ten;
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
    for (const auto& [x, y] : {std::pair{187.5, 40.0}, std::pair{5.0, 660.0}, std::pair{370.0, 300.0}}) {
        EXPECT_EQ(paneltest::touchTargetAt(x, y), panel->veil) << x << ", " << y;
    }
    platform::Rectangle row;
    panel->rows[0].score->getBounds(&LoadedPack::stage(), row);
    for (const auto& [x, y] : {std::pair{187.5, 300.0}, std::pair{row.x + row.width / 2, row.y + row.height / 2},
                               std::pair{187.5, 114.0}}) {
        EXPECT_EQ(paneltest::touchTargetAt(x, y), panel->card) << x << ", " << y;
    }
    platform::Rectangle close;
    panel->btn_close->getBounds(&LoadedPack::stage(), close);
    EXPECT_EQ(paneltest::touchTargetAt(close.x + close.width / 2, close.y + close.height / 2), panel->btn_close);
    LoadedPack::stage().removeChild(panel);
}

}  // namespace
