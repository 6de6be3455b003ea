/*
 * Builds each panel class from the shipped layout in both locales. Any trace line printed during
 * construction fails the test, and each panel must carry its class name as its own name. A second
 * test checks SplashPanel's three children, in order, with their textures. It also checks that the
 * title's pivot is the middle of its top edge, at the stage's horizontal centre.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Image.h"
#include "game/ui/BtnRate.h"
#include "game/ui/GameEndPanel.h"
#include "game/ui/PanelTestRig.h"
#include "game/ui/QgroupPanel.h"
#include "game/ui/RatePlayTitle.h"
#include "game/ui/SplashPanel.h"
#include "support/TraceCapture.h"
#include "toolkit/textures/TextureNaming.h"

using paneltest::LoadedPack;

// Each panel's field table covers its board: cooking it from the shipped layout traces nothing.
TEST(PanelCooking, EveryPanelCooksFromTheShippedLayoutWithoutATraceInEitherLocale) {
    // Factories, so each panel is built fresh under each locale inside its own trace capture.
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<yolt::YoltCook>()>>> panels{
        {"SplashPanel", [] { return std::make_shared<game::SplashPanel>(); }},
        {"RatePlayTitle", [] { return std::make_shared<game::RatePlayTitle>(); }},
        {"BtnRate", [] { return std::make_shared<game::BtnRate>(); }},
        {"QgroupPanel", [] { return std::make_shared<game::QgroupPanel>(); }},
        {"GameEndPanel", [] { return std::make_shared<game::GameEndPanel>(); }},
    };
    for (const bool chinese : {true, false}) {
        // The locale is set before construction, so each panel cooks with that locale's textures.
        LoadedPack::useLocale(chinese);
        for (const auto& [name, make] : panels) {
            SCOPED_TRACE(std::string(name) + (chinese ? " Chinese" : " English"));
            // The capture starts before construction, so every line the cooking traces is caught.
            const testsupport::TraceCapture traces;
            const auto panel = make();
            EXPECT_EQ(panel->name(), name);
            for (const std::string& line : traces.lines()) ADD_FAILURE() << line;
        }
    }
    // Restores the Chinese locale that LoadedPack sets up, for later tests.
    LoadedPack::useLocale(true);
}

TEST(SplashPanel, PlacesItsFieldsWithTheTitleHangingFromTheMiddleOfItsTopEdge) {
    const auto panel = std::make_shared<game::SplashPanel>();
    ASSERT_EQ(panel->numChildren(), 3);
    EXPECT_EQ(panel->getChildAt(0), panel->bg);
    EXPECT_EQ(panel->getChildAt(1), panel->title);
    EXPECT_EQ(panel->getChildAt(2), panel->btn_start);
    EXPECT_EQ(panel->bg->texture(), yolt::getTexture("SplashPanel_BG"));
    EXPECT_EQ(panel->title->texture(), yolt::getTexture("SplashPanel_Title"));
    // The title's bounds are in its parent's space, so a left edge half a width to the left of x,
    // with a top at y, means its pivot is the middle of its top edge.
    const platform::Rectangle title = panel->title->bounds();
    EXPECT_DOUBLE_EQ(title.x + title.width / 2, panel->title->x());
    EXPECT_DOUBLE_EQ(title.y, panel->title->y());
    // Half of the 375-wide stage, so the title is centred horizontally.
    EXPECT_DOUBLE_EQ(panel->title->x(), 375.0 / 2);
}
