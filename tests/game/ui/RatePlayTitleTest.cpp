/*
 * Checks the tier title widget and the rate button. RatePlayTitle keeps a fixed label that ends at
 * its x and a title holder that shows only the image of the latest tier, with images taken from
 * frames of one texture name. Each update replaces the holder's single image and disposes the old
 * one. BtnRate must hand a touch on its title to the button itself.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/display/Image.h"
#include "engine/events/Event.h"
#include "game/ui/BtnRate.h"
#include "game/ui/PanelTestRig.h"
#include "game/ui/RatePlayTitle.h"
#include "toolkit/textures/TextureNaming.h"

using paneltest::LoadedPack;

TEST(RatePlayTitle, ShowsOnlyTheLatestTierNameGrowingRightOfTheFixedLabel) {
    auto widget = std::make_shared<game::RatePlayTitle>();
    EXPECT_EQ(widget->title->img(), nullptr) << "no tier name before the first update";
    ASSERT_NE(widget->label->img(), nullptr);
    const platform::Rectangle labelBounds = widget->label->bounds();
    // The label's right edge equals its x, so the label is anchored by its right side and the name
    // is placed to its right.
    EXPECT_NEAR(labelBounds.right(), widget->label->x(), 1e-9) << "the label ends at its position";

    widget->update(platform::Value(3));
    const auto third = widget->title->img();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->texture(), yolt::getTexture("GameEndPanel_rate_play_name", 3));
    // The probe listener only shows whether the image is disposed later: disposing removes it.
    third->addEventListener("probe", vovuvuzo::EventListener::of([] {}));

    widget->update(platform::Value(5));
    const auto fifth = widget->title->img();
    EXPECT_EQ(fifth->texture(), yolt::getTexture("GameEndPanel_rate_play_name", 5));
    // After update(5) the holder has exactly one child, and the frame 3 image is detached and has
    // lost its listener.
    EXPECT_EQ(widget->title->numChildren(), 1) << "only the frame 5 name is shown";
    EXPECT_EQ(third->parent(), nullptr);
    EXPECT_FALSE(third->hasEventListener("probe")) << "the frame 3 name is disposed";
    // The name's left edge equals its x, so a longer name grows to the right, away from the label.
    EXPECT_NEAR(widget->title->bounds().left(), widget->title->x(), 1e-9) << "the name starts at its position";
    EXPECT_EQ(widget->label->bounds(), labelBounds) << "the label never moves";
}

TEST(RatePlayTitle, ReadsTheTierAsTheRuntimeConvertsToAnInteger) {
    auto widget = std::make_shared<game::RatePlayTitle>();
    // A string value is read as its integer, and 6.9 is cut to 6, not rounded to 7.
    widget->update(platform::Value(std::string("4")));
    EXPECT_EQ(widget->title->img()->texture(), yolt::getTexture("GameEndPanel_rate_play_name", 4));
    widget->update(platform::Value(6.9));
    EXPECT_EQ(widget->title->img()->texture(), yolt::getTexture("GameEndPanel_rate_play_name", 6));
}

TEST(BtnRate, ATouchOnItsTitleTargetsTheButton) {
    auto button = std::make_shared<game::BtnRate>();
    ASSERT_NE(button->title(), nullptr);
    EXPECT_EQ(button->title()->texture(), yolt::getTexture("BtnRate_Name"));
    EXPECT_EQ(button->bg()->texture(), yolt::getTexture("BtnRate_BG"));
    button->setX(150);
    button->setY(300);
    LoadedPack::stage().addChild(button);
    platform::Rectangle title;
    button->title()->getBounds(&LoadedPack::stage(), title);
    // The touch lands in the middle of the title in stage coordinates. It must reach the button,
    // not the title image.
    EXPECT_EQ(paneltest::touchTargetAt(title.x + title.width / 2, title.y + title.height / 2), button);
    LoadedPack::stage().removeChild(button);
}
