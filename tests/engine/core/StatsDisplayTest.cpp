#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/StatsDisplay.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Stage.h"
#include "engine/text/TextField.h"
#include "platform/system/System.h"
#include "support/TestEngine.h"

namespace {

using vovuvuzo::StatsDisplay;

constexpr double SIXTIETH = 1.0 / 60.0;

// A statistics display on a recording engine whose process reports 52,428,800 bytes of memory.
class StatsDisplayTest : public ::testing::Test {
protected:
    StatsDisplayTest() {
        platform::System::setTotalMemoryProvider([] { return 52428800.0; });
    }
    ~StatsDisplayTest() override { platform::System::setTotalMemoryProvider(nullptr); }

    void frames(int count, double passedTime) {
        for (int frame = 0; frame < count; ++frame) engine.engine().stage()->advanceTime(passedTime);
    }
    const std::string& text() const { return display->textField().text(); }

    testsupport::TestEngine engine;
    std::shared_ptr<StatsDisplay> display = std::make_shared<StatsDisplay>();
};

TEST_F(StatsDisplayTest, FillsItsTextAtOnceWhenAddedToTheStage) {
    display->setDrawCount(3);
    engine.engine().stage()->addChild(display);
    EXPECT_EQ(text(), "FPS: 0.0\nMEM: 50.0\nDRW: 3") << "no time has passed: the draw count is shown as it is";
}

TEST_F(StatsDisplayTest, RefreshesAtTheFirstFrameAfterHalfASecond) {
    engine.engine().stage()->addChild(display);
    display->setDrawCount(7);
    frames(30, SIXTIETH);
    EXPECT_EQ(text(), "FPS: 0.0\nMEM: 50.0\nDRW: 0") << "30 frames are exactly half a second: no refresh yet";
    frames(1, SIXTIETH);
    EXPECT_EQ(text(), "FPS: 60.0\nMEM: 50.0\nDRW: 5")
        << "the 31st frame refreshes; the engine's own 2 draws are left out";

    frames(60, 1.0 / 120.0);
    EXPECT_EQ(text(), "FPS: 120\nMEM: 50.0\nDRW: 5") << "figures from 100 on have no decimals";
}

TEST_F(StatsDisplayTest, CountsOnlyWhileOnTheStage) {
    engine.engine().stage()->addChild(display);
    frames(20, SIXTIETH);
    display->removeFromParent();
    frames(40, SIXTIETH);
    EXPECT_EQ(text(), "FPS: 0.0\nMEM: 50.0\nDRW: 0") << "frames off the stage are not counted";
    engine.engine().stage()->addChild(display);
    frames(30, SIXTIETH);
    EXPECT_EQ(display->fps(), 0.0) << "counting starts from zero when added again";
    frames(1, SIXTIETH);
    EXPECT_DOUBLE_EQ(display->fps(), 60.0);
}

TEST_F(StatsDisplayTest, EngineShowsItPlacedAndSetsTheDrawCountEveryFrame) {
    vovuvuzo::Vovuvuzo& vovuvuzo = engine.engine();
    vovuvuzo.showStatsAt("right", "bottom", 2.0);
    ASSERT_TRUE(vovuvuzo.showStats());
    const auto shown = std::dynamic_pointer_cast<StatsDisplay>(vovuvuzo.stage()->getChildAt(-1));
    ASSERT_NE(shown, nullptr) << "the display lies on top of the stage";
    EXPECT_FALSE(shown->touchable());
    EXPECT_EQ(shown->bounds(), platform::Rectangle(300, 250, 100, 50)) << "twice the size, in the bottom-right corner";

    vovuvuzo.showStatsAt("center", "center", 1.0);
    EXPECT_EQ(shown->bounds(), platform::Rectangle(175, 137, 50, 25)) << "centred on whole points";

    vovuvuzo.render();
    EXPECT_GT(shown->drawCount(), 0) << "the frame's draw calls";

    vovuvuzo.setShowStats(false);
    EXPECT_EQ(shown->parent(), nullptr);
    vovuvuzo.setShowStats(true);
    EXPECT_EQ(vovuvuzo.stage()->getChildAt(-1), shown) << "the same display comes back";
}

}  // namespace
