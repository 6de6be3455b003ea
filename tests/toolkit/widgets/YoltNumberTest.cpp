/*
 * Tests YoltNumber, which lays digit images out in a box inside one Sprite child. The helpers read
 * that Sprite and its digits' x positions; the cases check the digit pen's advance, the reuse of
 * digit images across values, alignment within the box, and building from a cover's rectangle.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "support/TestEngine.h"
#include "support/ToolkitAssets.h"
#include "toolkit/textures/TextureNaming.h"
#include "toolkit/widgets/YoltCover.h"
#include "toolkit/widgets/YoltNumber.h"

using yolt::YoltNumber;

namespace {

// The digit container of a number display, its only child.
vovuvuzo::Sprite& digits(const YoltNumber& number) {
    // The reference cast throws std::bad_cast, failing the test, if child 0 is not a Sprite.
    return dynamic_cast<vovuvuzo::Sprite&>(*number.getChildAt(0));
}

// The x of each digit image, in child order.
std::vector<double> digitPositions(const YoltNumber& number) {
    std::vector<double> positions;
    for (int index = 0; index < digits(number).numChildren(); ++index) {
        positions.push_back(digits(number).getChildAt(index)->x());
    }
    return positions;
}

}  // namespace

TEST(YoltNumber, DigitsFollowEachOtherAndOnesAreNarrower) {
    testsupport::TestEngine engine;
    const testsupport::ToolkitAssets assets;
    struct Case {
        int number;
        int interval;
        std::vector<double> positions;
        int firstFrame;
    };
    // From the cases: a one is drawn 2 left of the pen and moves it 16, any other digit moves it
    // 20, each plus the interval. For 12 with -5, the 1 sits at -2 and the 2 at 16 - 5 = 11. A
    // zero uses frame 10, other digits their own value.
    const Case cases[] = {
        {11, 0, {-2, 14}, 1},
        {110, 0, {-2, 14, 32}, 1},  // the pen ended at 32
        {205, 0, {0, 20, 40}, 2},
        {205, 3, {0, 23, 46}, 2},
        {12, -5, {-2, 11}, 1},
        {0, 0, {0}, 10},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.number);
        YoltNumber number(200, 40, "font_digits", each.interval);
        // The constructor adds no digit images; they appear only once setNum runs.
        EXPECT_EQ(digits(number).numChildren(), 0) << "nothing before the first change";
        number.setNum(each.number);
        EXPECT_EQ(digitPositions(number), each.positions);
        const auto& first = dynamic_cast<vovuvuzo::Image&>(*digits(number).getChildAt(0));
        EXPECT_EQ(first.texture(), yolt::getTexture("font_digits", each.firstFrame));
    }
}

TEST(YoltNumber, DigitImagesAreReusedAndSurplusOnesOnlyTakenOff) {
    testsupport::TestEngine engine;
    const testsupport::ToolkitAssets assets;
    YoltNumber number(200, 40, "font_digits", 0);
    number.setNum(123);
    std::vector<std::shared_ptr<vovuvuzo::DisplayObject>> made;
    for (int index = 0; index < 3; ++index) made.push_back(digits(number).getChildAt(index));
    // Showing 7 keeps the first image and detaches the other two without discarding them.
    number.setNum(7);
    ASSERT_EQ(digits(number).numChildren(), 1);
    EXPECT_EQ(digits(number).getChildAt(0), made[0]);
    EXPECT_EQ(made[1]->parent(), nullptr);
    // The three original images come back in their original order, the third now showing frame 6.
    number.setNum(456);
    ASSERT_EQ(digits(number).numChildren(), 3);
    for (int index = 0; index < 3; ++index) EXPECT_EQ(digits(number).getChildAt(index), made[index]);
    EXPECT_EQ(dynamic_cast<vovuvuzo::Image&>(*made[2]).texture(), yolt::getTexture("font_digits", 6));
}

TEST(YoltNumber, DigitsAlignInTheirBox) {
    testsupport::TestEngine engine;
    const testsupport::ToolkitAssets assets;
    struct Case {
        const char* hAlign;
        const char* vAlign;
        int number;
        platform::Rectangle bounds;
    };
    // The box is 200 x 40 and digits are 30 high. For 7 at right bottom, x = 200 - 20 = 180 and y
    // = 40 - 30 = 10. For 20 centred, (200 - 40) / 2 = 80 and (40 - 30) / 2 = 5. For 1234, the row
    // spans 78 from -2 to 76, so right alignment starts it at 200 - 78 = 122.
    const Case cases[] = {
        {"right", "bottom", 7, {180, 10, 20, 30}},
        {"right", "top", 1234, {122, 0, 78, 30}},  // the first 1 starts at -2, the 4 ends at 76
        {"center", "center", 20, {80, 5, 40, 30}},
        {"left", "top", 20, {0, 0, 40, 30}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.hAlign) + " " + each.vAlign);
        YoltNumber number(200, 40, "font_digits", 0);
        number.setHAlign(each.hAlign);
        number.setVAlign(each.vAlign);
        number.setNum(each.number);
        EXPECT_EQ(number.hAlign(), each.hAlign);
        EXPECT_EQ(digits(number).bounds(), each.bounds);
    }
}

TEST(YoltNumber, GenFromCoverTakesTheCoversRectangle) {
    testsupport::TestEngine engine;
    const testsupport::ToolkitAssets assets;
    yolt::YoltCover cover;
    cover.setX(10);
    cover.setY(20);
    cover.setWidth(100.7);
    cover.setHeight(40);
    const auto number = yolt::YoltNumber::genFromCover(cover, "font_digits", 0);
    EXPECT_DOUBLE_EQ(number->x(), 10);
    EXPECT_DOUBLE_EQ(number->y(), 20);
    number->setHAlign("right");
    number->setNum(5);
    // A cover width of 100.7 becomes a 100 box, so a right-aligned digit ends at 100.
    EXPECT_DOUBLE_EQ(digits(*number).bounds().right(), 100.0) << "the box width is cut to an integer";
    EXPECT_EQ(cover.parent(), nullptr);
}
