/*
 * Checks the statistics board that game::QgroupPanel writes into tf2, that all of its texts lay
 * out without an unknown glyph, and that its veil takes touches across the whole panel. Every test
 * sets up the game record and the tier counts through the two singletons the fixture initializes,
 * calls refresh(), and then reads the panel's text fields or asks the shared rig which child a
 * touch reaches.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/display/Quad.h"
#include "game/level/GrownManagerVO.h"
#include "game/ui/PanelTestRig.h"
#include "game/ui/QgroupPanel.h"
#include "platform/display/TextFormat.h"
#include "platform/text/TextLayout.h"
#include "platform/util/Value.h"
#include "services/save/GameRecordVO.h"

using paneltest::LoadedPack;

namespace {

// Both singletons start empty for each test, so no counts leak between tests. Only GrownManagerVO
// is reset on teardown, so a test that needs a clean record must init GameRecordVO again.
class QgroupPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        services::GameRecordVO::init(platform::Value::null());
        game::GrownManagerVO::init(platform::Value::null());
    }
    void TearDown() override { game::GrownManagerVO::resetForTesting(); }

    // Each score counts as one game: the play time goes up by one and the score is added to the
    // running total. An empty list leaves the record as it is.
    static void playGames(std::initializer_list<int> scores) {
        auto& record = *services::GameRecordVO::getInstance();
        for (const int score : scores) {
            record.setPlayTime(record.playTime() + 1);
            record.setTotalScore(record.totalScore() + score);
        }
    }
    // Each pair names a tier type and how many times addExp is called for it. In the expected
    // texts, types 1 to 6 fill the last six lines in order.
    static void countTiers(std::initializer_list<std::pair<int, int>> counts) {
        for (const auto& [type, times] : counts) {
            for (int time = 0; time < times; ++time) game::GrownManagerVO::required().addExp(type);
        }
    }
};

}  // namespace

TEST_F(QgroupPanelTest, WritesTheNineStatisticsLinesHidingTheTopTierUntilReached) {
    struct Case {
        const char* name;
        std::initializer_list<int> scores;
        std::initializer_list<std::pair<int, int>> tiers;
        const char* text;
    };
    // The average is the total over the games, cut to an integer: 61 over 3 games is 20.33 and
    // shows as 20. The last line keeps its masked label until type 6 has been counted at least
    // once.
    const Case cases[] = {
        {"no game yet", {}, {},
         "游戏次数：0\n总计得分：0\n平均得分：0\n青铜次数：0\n白银次数：0\n黄金次数：0\n钻石次数：0\n大神次数：0\n"
         "????????：0"},
        {"three games without the top tier", {10, 20, 31}, {{1, 2}, {2, 1}},
         "游戏次数：3\n总计得分：61\n平均得分：20\n青铜次数：2\n白银次数：1\n黄金次数：0\n钻石次数：0\n大神次数：0\n"
         "????????：0"},
        {"the top tier reached", {250}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}},
         "游戏次数：1\n总计得分：250\n平均得分：250\n青铜次数：1\n白银次数：1\n黄金次数：1\n钻石次数：1\n大神次数：1\n"
         "超神次数：1"},
    };
    auto panel = std::make_shared<game::QgroupPanel>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both singletons are initialized again for each case, so the counts of the case before do
        // not add to this one while the same panel is reused.
        services::GameRecordVO::init(platform::Value::null());
        game::GrownManagerVO::init(platform::Value::null());
        playGames(c.scores);
        countTiers(c.tiers);
        // refresh() rewrites tf2 from the current singletons, so it must come after the record and
        // counts are set.
        panel->refresh();
        EXPECT_EQ(panel->tf2->text(), c.text);
    }
}

// Lays out the board with the top tier reached, the masked board, and the other two fields, so
// both forms of the last line are covered.
TEST_F(QgroupPanelTest, TheStatisticsDrawWithoutAnUnknownGlyph) {
    auto panel = std::make_shared<game::QgroupPanel>();
    countTiers({{6, 1}});
    panel->refresh();
    const std::string withTopTier = panel->tf2->text();
    // Clearing the tier counts brings the masked label back on the next refresh.
    game::GrownManagerVO::init(platform::Value::null());
    panel->refresh();
    for (const std::string& text : {withTopTier, panel->tf2->text(), panel->tf1->text(), panel->tf3->text()}) {
        platform::TextLayout layout;
        // The layout uses one fixed font and size, and the unknown glyph count must be zero for
        // every character of each text.
        layout.update(text, platform::TextFormat("Verdana", 18.0, 0xFFFFFF, false, "left"), 0.0);
        EXPECT_EQ(layout.unknownGlyphCount(), 0) << text;
    }
}

TEST_F(QgroupPanelTest, ATouchEndingAnywhereOnThePanelTargetsTheVeil) {
    auto panel = std::make_shared<game::QgroupPanel>();
    panel->refresh();
    // The veil must be the first child, so the texts are drawn above it. The expectations below
    // show that a touch over the text still resolves to the veil.
    ASSERT_EQ(panel->getChildAt(0), panel->blackQuad) << "the veil lies below the board's texts";
    EXPECT_EQ(panel->blackQuad->bounds(), platform::Rectangle(0, 0, 375, 667));
    EXPECT_DOUBLE_EQ(panel->blackQuad->alpha(), 0.8);
    LoadedPack::stage().addChild(panel);
    platform::Rectangle text;
    panel->tf2->getBounds(&LoadedPack::stage(), text);
    // The four points are one inside tf2, the middle of the top half, and two opposite corners,
    // one pixel in from the edges of the 375 by 667 stage.
    for (const auto& [x, y] : {std::pair{text.x + 5, text.y + 5}, std::pair{187.5, 130.0}, std::pair{1.0, 666.0},
                               std::pair{374.0, 1.0}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_EQ(paneltest::touchTargetAt(x, y), panel->blackQuad);
    }
    LoadedPack::stage().removeChild(panel);
}
