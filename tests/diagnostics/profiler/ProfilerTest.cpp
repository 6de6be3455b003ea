/*
 * Tests the frame-rate and memory profiler. SWFProfiler is installed on a stage and a main sprite,
 * where it puts a toggle item in the sprite's context menu. It samples frames and process memory
 * once per second into lists that keep the last 60 samples, newest first. On request it shows a
 * ProfilerContent overlay that draws both lists as curves, with text for current, minimum and
 * maximum values. ManualTime, ManualRealTime and a memory provider make every sample exact. The
 * profiler is global, so the first test follows one installation through its life and the second
 * resets it around each case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/profiler/ProfilerContent.h"
#include "diagnostics/profiler/SWFProfiler.h"
#include "platform/display/ContextMenu.h"
#include "platform/display/ContextMenuItem.h"
#include "platform/display/Sprite.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/System.h"
#include "support/ManualRealTime.h"
#include "support/ManualTime.h"
#include "support/Screenshot.h"

namespace {

using diagnostics::ProfilerContent;
using diagnostics::SWFProfiler;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The fake process memory for the scope, in bytes.
struct FakeMemory {
    double bytes = 0;
    FakeMemory() {
        // The provider captures this, so it must not outlive the object; the destructor clears it
        // before the object goes.
        platform::System::setTotalMemoryProvider([this] { return bytes; });
    }
    ~FakeMemory() { platform::System::setTotalMemoryProvider(nullptr); }
};

// The profiler samples from its installation to the end of the process, so one test follows it
// through its life: installed, shown early, sampled for a minute, shown again, toggled.
TEST(ProfilerTest, SamplesEverySecondKeepsTheLastMinuteAndShowsItOnRequest) {
    testsupport::ManualTime time;
    FakeMemory memory;
    auto stage = std::make_shared<platform::HeadlessStage>();
    auto main = std::make_shared<platform::Sprite>();
    stage->addChild(main);
    // init puts its toggle item first among the main sprite's custom menu items, captioned for
    // showing.
    SWFProfiler::init(stage, main);
    ASSERT_TRUE(main->contextMenu());
    EXPECT_EQ(main->contextMenu()->customItems().front(), SWFProfiler::ci());
    EXPECT_EQ(SWFProfiler::ci()->caption(), "Show Profiler");
    EXPECT_TRUE(SWFProfiler::ci()->separatorBefore());

    // The same overlay object is shown and hidden throughout, so the reference is taken once.
    const auto& content = *SWFProfiler::content();
    // Ten frames fall short of a second, so no sample exists yet and the extreme boxes stay empty.
    time.clock().advanceFrames(10);
    stage->dispatchEnterFrame();
    SWFProfiler::onSelect();
    EXPECT_EQ(content.parent(), stage.get()) << "shown on top of the stage";
    EXPECT_EQ(SWFProfiler::ci()->caption(), "Hide Profiler");
    EXPECT_TRUE(contains(content.infoTxtBx()->text(), "Current Fps ")) << content.infoTxtBx()->text();
    for (const auto& small :
         {content.minFpsTxtBx(), content.maxFpsTxtBx(), content.minMemTxtBx(), content.maxMemTxtBx()}) {
        EXPECT_EQ(small->text(), "") << "no extremes within the first second";
    }
    // A second select hides the overlay again before sampling starts.
    SWFProfiler::onSelect();

    for (int second = 1; second <= 61; ++second) {
        // Memory is counted in units of 1024 * 1000 bytes, so second s shows as s. Sixty-one
        // seconds give 61 samples, but only 60 fit, so sample 1 drops out and the list runs from
        // 61 down to 2.
        memory.bytes = second * 1024.0 * 1000.0;
        for (int frame = 0; frame < 60; ++frame) {
            time.clock().advanceFrames(1);
            stage->dispatchEnterFrame();
        }
    }
    ASSERT_EQ(SWFProfiler::fpsList().size(), 60u);
    ASSERT_EQ(SWFProfiler::memList().size(), 60u);
    EXPECT_DOUBLE_EQ(SWFProfiler::memList().front(), 61) << "newest first";
    EXPECT_DOUBLE_EQ(SWFProfiler::memList().back(), 2) << "the oldest of 61 dropped";
    EXPECT_NEAR(SWFProfiler::fpsList()[1], 60, 1e-9);
    EXPECT_NEAR(SWFProfiler::maxFps(), 60, 1e-9);
    EXPECT_DOUBLE_EQ(SWFProfiler::maxMem(), 61);

    memory.bytes = 50'000'000;
    // show redraws from the current memory: 50,000,000 / 1,024,000 = 48.828 Mb. The maximum box
    // keeps the largest stored sample, 61.
    SWFProfiler::show();
    EXPECT_TRUE(contains(content.infoTxtBx()->text(), "   |   Memory Used 48.828 Mb")) << content.infoTxtBx()->text();
    EXPECT_EQ(content.maxMemTxtBx()->text(), "61.000 Mb");
    EXPECT_EQ(content.minMemTxtBx()->text(), "0.000 Mb");
    // The info text ends 20 pixels before the right edge of the 750-wide strip.
    EXPECT_DOUBLE_EQ(content.infoTxtBx()->x(), 750 - content.infoTxtBx()->width() - 20) << "aligned right";

    const auto frame = stage->captureFrame();
    testsupport::saveScreenshot(*frame, "profiler");
    int green = 0;
    int blue = 0;
    // Scans the band y 5..94, x 66..734 of the captured frame. Strongly green pixels above y 50
    // count toward the frame-rate curve, and strongly blue ones below count toward the memory
    // curve; more than 300 of each means both curves cross the strip.
    for (int y = 5; y < 95; ++y) {
        for (int x = 66; x < 735; ++x) {
            const std::uint32_t pixel = frame->getPixel32(x, y);
            const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
            green += (y < 50 && g > 100 && g > 3 * r && g > 3 * b) ? 1 : 0;
            blue += (y > 50 && b > 100 && b > 2 * r && b > g) ? 1 : 0;
        }
    }
    EXPECT_GT(green, 300) << "the frame-rate curve across the strip";
    EXPECT_GT(blue, 300) << "the memory curve";

    SWFProfiler::hide();
    platform::NativeEvent chosen(platform::ContextMenuItem::MENU_ITEM_SELECT);
    // The select event toggles just as onSelect does above: the first dispatch shows the overlay,
    // the second removes it.
    SWFProfiler::ci()->dispatchEvent(chosen);
    EXPECT_EQ(SWFProfiler::ci()->caption(), "Hide Profiler");
    EXPECT_EQ(content.parent(), stage.get());
    SWFProfiler::ci()->dispatchEvent(chosen);
    EXPECT_EQ(SWFProfiler::ci()->caption(), "Show Profiler") << "two toggles restore the caption";
    EXPECT_EQ(content.parent(), nullptr) << "and take the overlay away";
}

// The profiler forgotten before and after the scope, so that the tests of its one life see it new.
struct FreshProfiler {
    FreshProfiler() { SWFProfiler::resetForTesting(); }
    ~FreshProfiler() { SWFProfiler::resetForTesting(); }
    FreshProfiler(const FreshProfiler&) = delete;
    FreshProfiler& operator=(const FreshProfiler&) = delete;
};

// In a window the run loop runs several steps of 1/60 s of the game's clock before a frame when
// frames come slowly, and only the last one draws: the figure is the frames drawn per second of
// real time, whatever the steps and the game's clock do.
TEST(ProfilerTest, CountsTheFramesDrawnPerSecondOfRealTime) {
    // Each rate gives a frame duration, the steps run per frame and the frames expected to be
    // drawn per second. A fresh profiler, stage and pair of clocks per rate keep the cases apart.
    for (const testsupport::WindowFrameRate& rate : testsupport::WINDOW_FRAME_RATES) {
        SCOPED_TRACE(rate.name);
        FreshProfiler fresh;
        testsupport::ManualTime gameTime;
        testsupport::ManualRealTime realTime;
        auto stage = std::make_shared<platform::HeadlessStage>();
        auto main = std::make_shared<platform::Sprite>();
        stage->addChild(main);
        SWFProfiler::init(stage, main);
        // init ran within a step; the game's clock moves once that step is over.
        gameTime.clock().advanceFrames(1);
        // Three seconds of real time, rounded; at 50 ms a frame that is 60 frames and three
        // one-second samples.
        const int frames = static_cast<int>(std::lround(3000 / rate.frameMilliseconds));
        for (int frame = 0; frame < frames; ++frame) {
            realTime.drawFrame(*stage, gameTime.clock(), rate.frameMilliseconds, rate.steps);
        }
        EXPECT_EQ(SWFProfiler::fpsList().size(), 3u) << "one sample per second of real time";
        for (const double sample : SWFProfiler::fpsList()) {
            EXPECT_NEAR(sample, rate.drawnPerSecond, 0.5)
                << "each sample counts the frames drawn, not the steps run to catch up, per second of real time";
        }
        // With three equal samples, the average, minimum and maximum must all equal the drawn
        // rate.
        EXPECT_NEAR(SWFProfiler::averageFps(), rate.drawnPerSecond, 0.5);
        EXPECT_NEAR(SWFProfiler::minFps(), rate.drawnPerSecond, 0.5);
        EXPECT_NEAR(SWFProfiler::maxFps(), rate.drawnPerSecond, 0.5);
    }
}

TEST(ProfilerContentTest, CurvesRunFromTheNewestSampleAtTheLeftAndEqualSamplesLieOnTheAxis) {
    platform::HeadlessStage stage;
    auto content = std::make_shared<ProfilerContent>();
    stage.addChild(content);
    EXPECT_FALSE(content->mouseEnabled());
    EXPECT_FALSE(content->mouseChildren());
    EXPECT_DOUBLE_EQ(content->box()->height(), ProfilerContent::HEIGHT);
    EXPECT_DOUBLE_EQ(content->box()->width(), 750);

    const std::vector<double> rising = {40, 50, 60};
    const std::vector<double> flat(60, 42.0);
    content->update(5, 40, 60, 42, 42, 60, 42, 55, rising, flat, SWFProfiler::history);
    const platform::Rectangle fps = content->fps()->graphics().bounds();
    EXPECT_NEAR(fps.y, -ProfilerContent::CURVE_HEIGHT - 0.5, 1e-9) << "the lowest sample at the axis, the highest 35 up";
    // Three samples span two steps, 2 * 670 / 59 ≈ 22.71, and the bounds add 1.
    EXPECT_NEAR(fps.width, 2 * (750 - 80) / 59.0 + 1, 1e-9) << "one step of (w - 80) / 59 per sample";
    const platform::Rectangle memory = content->mb()->graphics().bounds();
    EXPECT_TRUE(std::isfinite(memory.y) && std::isfinite(memory.width));
    // Sixty equal samples have a zero range, yet the bounds must stay finite; the line lies on the
    // axis across all 59 steps of the full 670.
    EXPECT_NEAR(memory.y, -0.5, 1e-9) << "equal samples: a flat line on the axis";
    EXPECT_NEAR(memory.width, 750 - 80 + 1, 1e-9);
    EXPECT_EQ(content->minMemTxtBx()->text(), "42.000 Mb");

    content->update(0.5, 1, 2, 3, 4, 5, 6, 7, rising, flat, SWFProfiler::history);
    EXPECT_EQ(content->minMemTxtBx()->text(), "42.000 Mb") << "extremes are left alone within the first second";
}

}  // namespace
