/*
 * Checks WaitingPanel: a black veil over the stage with the waiting word centred on it, and
 * autoClose, which counts down frames at 60 a second and removes the panel from its parent when
 * the count runs out. The count only moves while the panel is on the stage. Closing removes the
 * ENTER_FRAME listener but does not dispose the panel, so one panel can be added and closed again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/events/Event.h"
#include "game/ui/PanelTestRig.h"
#include "game/ui/WaitingPanel.h"
#include "toolkit/textures/TextureNaming.h"

using paneltest::LoadedPack;

namespace {

// The frame of `limit` in which the panel leaves the stage; 0 when it stays.
int framesUntilClosed(const game::WaitingPanel& panel, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
        LoadedPack::runFrames();
        // The check comes after each frame, so a panel that closes during the first frame reports
        // 1.
        if (panel.parent() == nullptr) return frame;
    }
    return 0;
}

}  // namespace

TEST(WaitingPanel, DimsTheStageRectangleWithTheWordInItsMiddle) {
    const game::WaitingPanel panel;
    ASSERT_EQ(panel.numChildren(), 2);
    const auto veil = std::dynamic_pointer_cast<vovuvuzo::Quad>(panel.getChildAt(0));
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->bounds(), platform::Rectangle(0, 0, 375, 667));
    EXPECT_EQ(veil->color(), 0x000000u);
    EXPECT_DOUBLE_EQ(veil->alpha(), 0.7);
    const auto word = std::dynamic_pointer_cast<vovuvuzo::Image>(panel.getChildAt(1));
    ASSERT_NE(word, nullptr);
    EXPECT_EQ(word->texture(), yolt::getTexture("word_waiting"));
    const platform::Rectangle bounds = word->bounds();
    // The word's centre is half of the 375 by 667 stage, at 187.5 and 333.5.
    EXPECT_DOUBLE_EQ(bounds.x + bounds.width / 2, 187.5);
    EXPECT_DOUBLE_EQ(bounds.y + bounds.height / 2, 333.5);
}

TEST(WaitingPanel, ClosesItselfAfterItsFramesWithOneListenerAndWithoutBeingDisposed) {
    struct Case {
        const char* name;
        double seconds;
        int restartAfter;  // frames before autoClose(restartSeconds) is called again; 0: never
        double restartSeconds;
        int closingFrame;  // counted from the last autoClose
    };
    // The seconds turn into seconds times 60 frames, cut to a whole number: 4 s gives 240, and
    // 0.01 s gives 0.6, cut to 0, so the panel closes on the first frame, as it does for zero. A
    // restart after 100 frames with 1 s counts 60 frames from the restart.
    const Case cases[] = {
        {"four seconds", 4.0, 0, 0.0, 240},
        {"two seconds", 2.0, 0, 0.0, 120},
        {"zero seconds", 0.0, 0, 0.0, 1},
        {"a fraction of a frame is cut", 0.01, 0, 0.0, 1},
        {"restarted while counting", 4.0, 100, 1.0, 60},
    };
    auto panel = std::make_shared<game::WaitingPanel>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The panel closed in the case before is added again, and each case counts from a fresh
        // autoClose.
        LoadedPack::stage().addChild(panel);
        panel->addEventListener("probe", vovuvuzo::EventListener::of([] {}));
        panel->autoClose(c.seconds);
        if (c.restartAfter > 0) {
            LoadedPack::runFrames(c.restartAfter);
            ASSERT_NE(panel->parent(), nullptr);
            panel->autoClose(c.restartSeconds);
        }
        EXPECT_EQ(framesUntilClosed(*panel, 300), c.closingFrame);
        EXPECT_FALSE(panel->hasEventListener(vovuvuzo::Event::ENTER_FRAME)) << "it stops listening";
        // The probe listener is still there after closing, so closing did not dispose the panel.
        EXPECT_TRUE(panel->hasEventListener("probe")) << "closing does not dispose";
        EXPECT_EQ(panel->numChildren(), 2);
    }
}

TEST(WaitingPanel, CountsOnlyWhileOnTheStage) {
    auto panel = std::make_shared<game::WaitingPanel>();
    panel->autoClose(1.0);
    LoadedPack::runFrames(100);
    // After 100 frames off the stage the count still holds its starting 60, since 1 s gives 60
    // frames.
    EXPECT_EQ(panel->closeCount, 60);
    LoadedPack::stage().addChild(panel);
    EXPECT_EQ(framesUntilClosed(*panel, 100), 60);
}
