/*
 * Tests YoltImage's align factors: the pivot is the factor times the image's size, kept when an
 * image is replaced, and stored while there is no image.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/display/Image.h"
#include "support/TestEngine.h"
#include "support/ToolkitAssets.h"
#include "toolkit/textures/TextureNaming.h"
#include "toolkit/widgets/YoltImage.h"

using yolt::YoltImage;

TEST(YoltImage, TheAnchorStaysWhenTheImageIsReplaced) {
    testsupport::TestEngine engine;
    const testsupport::ToolkitAssets assets;
    // With factors (1, 0.5) the pivot (50, 5) is the whole width and half the height of the 50 x
    // 10 image.
    YoltImage widget("narrow");
    ASSERT_EQ(widget.numChildren(), 1);
    widget.setX(300);
    widget.setY(100);
    widget.setAlignFactor(1, 0.5);
    EXPECT_DOUBLE_EQ(widget.pivotX(), 50);
    EXPECT_DOUBLE_EQ(widget.pivotY(), 5);

    const auto narrow = widget.img();
    // A listener serves as the probe for whether the replaced image gets disposed.
    narrow->addEventListener("probe", vovuvuzo::EventListener::of([] {}));
    widget.setImg(yolt::getImage("wide"));
    EXPECT_EQ(widget.numChildren(), 1);
    EXPECT_EQ(narrow->parent(), nullptr) << "the previous image is removed";
    EXPECT_FALSE(narrow->hasEventListener("probe")) << "and disposed";
    // The 200 x 10 image gets pivot (200, 5), so its left edge is 300 - 200 = 100 and its top 100
    // - 5 = 95.
    EXPECT_EQ(widget.bounds(), platform::Rectangle(100, 95, 200, 10)) << "the middle of the right edge stays";

    widget.setImg(nullptr);
    EXPECT_EQ(widget.numChildren(), 0);
    EXPECT_EQ(widget.img(), nullptr);
}

TEST(YoltImage, AnEmptyWidgetOnlyStoresItsFactorsUntilAnImageComes) {
    testsupport::TestEngine engine;
    const testsupport::ToolkitAssets assets;
    YoltImage widget;
    widget.setAlignFactor(0.5, 0.5);
    EXPECT_EQ(widget.numChildren(), 0);
    EXPECT_DOUBLE_EQ(widget.pivotX(), 0);
    widget.setImg(yolt::getImage("wide"));
    // The stored factor of 0.5 now applies: half of 200 gives 100, half of 10 gives 5.
    EXPECT_DOUBLE_EQ(widget.pivotX(), 100);
    EXPECT_DOUBLE_EQ(widget.pivotY(), 5);

    YoltImage english(std::string_view("GameEndPanel_rate_play_label"), -1);
    EXPECT_DOUBLE_EQ(english.pivotX(), english.img()->pivotX()) << "the image's own pivot counts";
    // Frame 1 selects the texture named with the four-digit suffix "0001".
    YoltImage framed("word_checkPoint", 1);
    EXPECT_EQ(framed.img()->texture(), yolt::getTexture("word_checkPoint0001"));
}
