#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/StatsDisplay.h"
#include "engine/core/Vovuvuzo.h"
#include "engine/display/Stage.h"
#include "engine/text/TextField.h"
#include "platform/geom/Rectangle.h"
#include "platform/system/System.h"
#include "support/HeadlessEngine.h"
#include "support/ManualRealTime.h"

namespace {

using vovuvuzo::StatsDisplay;

// A statistics display beside a started engine of 400 x 300 points on a headless stage and a manual
// clock (the real time too, unless a test installs a clock of real time), whose process reports
// 52,428,800 bytes of memory.
class StatsDisplayTest : public ::testing::Test {
protected:
    StatsDisplayTest() {
        platform::System::setTotalMemoryProvider([] { return 52428800.0; });
        rig.runTurns(1);
        rig.engine().start();
        display = std::make_shared<StatsDisplay>();
    }
    ~StatsDisplayTest() override { platform::System::setTotalMemoryProvider(nullptr); }

    // Frames as a headless run has them: one step each, drawn, `milliseconds` apart.
    void frames(int count, double milliseconds) {
        for (int frame = 0; frame < count; ++frame) {
            rig.clock().advanceBy(milliseconds);
            rig.nativeStage().dispatchEnterFrame();
        }
    }
    const std::string& text() const { return display->textField().text(); }
    // The text the display shows once refreshed to `fps`, with the draw count the engine set.
    std::string refreshed(const std::string& fps) const {
        return "FPS: " + fps + "\nMEM: 50.0\nDRW: " + std::to_string(display->drawCount() - 2);
    }

    testsupport::HeadlessEngine rig{
        testsupport::HeadlessEngine::Options{.viewPort = platform::Rectangle(0, 0, 400, 300)}};
    // Made once the context has arrived.
    std::shared_ptr<StatsDisplay> display;
};

TEST_F(StatsDisplayTest, FillsItsTextAtOnceWhenAddedToTheStage) {
    display->setDrawCount(3);
    rig.engine().stage()->addChild(display);
    EXPECT_EQ(text(), "FPS: 0.0\nMEM: 50.0\nDRW: 3") << "no time has passed: the draw count is shown as it is";
}

TEST_F(StatsDisplayTest, RefreshesAtTheFirstFrameAfterHalfASecond) {
    rig.engine().stage()->addChild(display);
    frames(25, 20);
    EXPECT_EQ(text(), "FPS: 0.0\nMEM: 50.0\nDRW: 0") << "25 frames of 20 ms are exactly half a second: no refresh yet";
    std::string expected = refreshed("50.0");
    frames(1, 20);
    EXPECT_EQ(text(), expected) << "the 26th frame refreshes; the engine's own 2 draws are left out";

    frames(62, 8);
    expected = refreshed("125");
    frames(1, 8);
    EXPECT_EQ(text(), expected) << "63 frames in 504 ms: figures from 100 on have no decimals";
}

TEST_F(StatsDisplayTest, CountsOnlyWhileOnTheStage) {
    rig.engine().stage()->addChild(display);
    frames(20, 20);
    display->removeFromParent();
    frames(40, 20);
    EXPECT_EQ(text(), "FPS: 0.0\nMEM: 50.0\nDRW: 0") << "frames off the stage are not counted";
    rig.engine().stage()->addChild(display);
    frames(25, 20);
    EXPECT_EQ(display->fps(), 0.0) << "counting starts from zero when added again";
    frames(1, 20);
    EXPECT_DOUBLE_EQ(display->fps(), 50.0);
}

// In a window the run loop runs several steps of 1/60 s of the game's clock before a frame when
// frames come slowly, and only the last one draws: the figure is the frames drawn per second of
// real time, whatever the steps and the game's clock do.
TEST_F(StatsDisplayTest, CountsTheFramesDrawnPerSecondOfRealTime) {
    for (const testsupport::WindowFrameRate& rate : testsupport::WINDOW_FRAME_RATES) {
        SCOPED_TRACE(rate.name);
        testsupport::ManualRealTime realTime;
        rig.engine().start();
        // start() ran within a step; the game's clock moves once that step is over.
        rig.clock().advanceFrames(1);
        rig.engine().stage()->addChild(display);
        std::vector<double> figures;
        for (int frame = 0; frame * rate.frameMilliseconds < 2000; ++frame) {
            realTime.drawFrame(rig.nativeStage(), rig.clock(), rate.frameMilliseconds, rate.steps);
            if (display->fps() != (figures.empty() ? 0.0 : figures.back())) figures.push_back(display->fps());
        }
        ASSERT_FALSE(figures.empty()) << "refreshed after half a second of real time";
        for (const double fps : figures) {
            EXPECT_NEAR(fps, rate.drawnPerSecond, 0.5)
                << "frames drawn, not the steps run to catch up, per second of real time";
        }
        display->removeFromParent();
    }
}

TEST_F(StatsDisplayTest, EngineShowsItPlacedAndSetsTheDrawCountEveryFrame) {
    vovuvuzo::Vovuvuzo& vovuvuzo = rig.engine();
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
