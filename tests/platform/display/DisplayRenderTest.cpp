/*
 * Draws small display trees into BitmapData targets with DisplayListRenderer, then probes single
 * pixels or counts changed ones. This checks fills, strokes, transforms down the tree, alpha,
 * visibility, rounded corners, unsmoothed bitmap scaling, disposal, glyphs, clipping, scrolling
 * and a HeadlessStage's composed frame. near compares each channel with a tolerance to absorb
 * rounding and antialiasing. marked counts exact differences from a background, so text can be
 * checked without knowing exact glyph shapes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/display/Bitmap.h"
#include "platform/display/DisplayListRenderer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/text/TextLayout.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/HeadlessStage.h"

namespace {

using platform::BitmapData;
using platform::DisplayListRenderer;
using platform::Shape;
using platform::Sprite;

// Pixels differ from the expected ones by at most `tolerance` per channel.
::testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
    // Checks the four 8-bit channels in turn (shifts 0, 8, 16 and 24) and fails at the first one
    // off by more than tolerance, printing both whole ARGB values.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08X instead of 0x%08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// Counts the pixels of an area that differ from `background`.
int marked(const BitmapData& bitmap, int left, int top, int right, int bottom, std::uint32_t background) {
    // Exact comparison over the half-open area [left, right) × [top, bottom), so antialiased edge
    // pixels count as marked too.
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) count += bitmap.getPixel32(x, y) != background ? 1 : 0;
    }
    return count;
}

TEST(DisplayRenderTest, FilledRectanglesCirclesAndOutlinesLandWhereTheyAreDrawn) {
    // The target is transparent, so an empty spot reads 0 and the half-alpha disc keeps alpha
    // 0x80.
    BitmapData target(100, 100, true, 0);
    Sprite root;
    auto shape = std::make_shared<Shape>();
    shape->graphics().beginFill(0xFF0000);
    shape->graphics().drawRect(10, 10, 30, 20);
    shape->graphics().endFill();
    shape->graphics().beginFill(0x00FF00, 0.5);
    shape->graphics().drawCircle(70, 70, 20);
    shape->graphics().endFill();
    // The line style comes after endFill with no new fill, so this circle is stroked only.
    shape->graphics().lineStyle(2, 0x0000FF);
    shape->graphics().drawCircle(20, 70, 15);
    root.addChild(shape);
    DisplayListRenderer::draw(target, root);

    EXPECT_TRUE(near(target.getPixel32(25, 20), 0xFFFF0000)) << "inside the rectangle";
    EXPECT_TRUE(near(target.getPixel32(45, 20), 0)) << "beside the rectangle";
    EXPECT_TRUE(near(target.getPixel32(70, 70), 0x8000FF00)) << "the centre of the half-transparent disc";
    // 53,53 lies about 24 pixels from the centre 70,70: outside the radius of 20 but inside the
    // box 50..90.
    EXPECT_TRUE(near(target.getPixel32(53, 53), 0)) << "the disc's bounding-box corner stays empty";
    // 35,70 is exactly 15 from the centre 20,70, on the stroke, so a wider tolerance of 10 allows
    // for coverage blending.
    EXPECT_TRUE(near(target.getPixel32(35, 70), 0xFF0000FF, 10))
        << "on the outline (antialiased) of the unfilled circle";
    EXPECT_TRUE(near(target.getPixel32(20, 70), 0)) << "inside the unfilled circle";
}

TEST(DisplayRenderTest, PositionScaleAlphaAndVisibilityApplyDownTheTree) {
    BitmapData target(100, 100, false, 0xFFFFFFFF);
    Sprite root;
    auto group = std::make_shared<Sprite>();
    auto square = std::make_shared<Shape>();
    square->graphics().beginFill(0x000000);
    square->graphics().drawRect(0, 0, 10, 10);
    // Inside the group the square spans x 5..15; the group's x of 20 and scale of 2 map that to
    // 30..50, and its y 0..10 to 30..50.
    square->setX(5);
    group->addChild(square);
    group->setX(20);
    group->setY(30);
    group->setScaleX(2);
    group->setScaleY(2);
    group->setAlpha(0.5);
    auto hidden = std::make_shared<Shape>();
    hidden->graphics().beginFill(0xFF0000);
    hidden->graphics().drawRect(0, 0, 100, 100);
    hidden->setVisible(false);
    root.addChild(group);
    root.addChild(hidden);
    DisplayListRenderer::draw(target, root);

    // Black at alpha 0.5 over white leaves 255 × 0.5 ≈ 0x80 in each colour channel.
    EXPECT_TRUE(near(target.getPixel32(35, 45), 0xFF808080)) << "half-transparent black over white";
    EXPECT_TRUE(near(target.getPixel32(49, 49), 0xFF808080)) << "the square spans 30..50 after scaling";
    EXPECT_TRUE(near(target.getPixel32(51, 45), 0xFFFFFFFF));
    EXPECT_TRUE(near(target.getPixel32(29, 45), 0xFFFFFFFF)) << "the child's x is scaled with its parent";
    // The hidden rectangle would cover every pixel, and rows 0..29 hold nothing of the group, so
    // any mark there would come from it.
    EXPECT_EQ(marked(target, 0, 0, 100, 30, 0xFFFFFFFF), 0) << "nothing of the invisible object shows";
}

TEST(DisplayRenderTest, RoundedCornersAndBitmapsAreDrawn) {
    BitmapData target(120, 60, true, 0);
    Sprite root;
    auto rounded = std::make_shared<Shape>();
    rounded->graphics().beginFill(0x0000FF);
    rounded->graphics().drawRoundRect(0, 0, 50, 50, 30);
    root.addChild(rounded);
    auto pixels = std::make_shared<BitmapData>(2, 2, true, 0xFFFF0000);
    pixels->setPixel32(1, 1, 0xFF00FF00);
    auto bitmap = std::make_shared<platform::Bitmap>(pixels);
    bitmap->setX(60);
    // The 2 × 2 pixels scaled by 20 cover x 60..100 and y 0..40, one 20-pixel square each: 70,10
    // maps to source 0,0 and 90,30 to the green 1,1.
    bitmap->setScaleX(20);
    bitmap->setScaleY(20);
    root.addChild(bitmap);
    DisplayListRenderer::draw(target, root);

    EXPECT_TRUE(near(target.getPixel32(1, 1), 0)) << "a rounded corner is cut";
    EXPECT_TRUE(near(target.getPixel32(25, 1), 0xFF0000FF)) << "the straight top edge";
    EXPECT_TRUE(near(target.getPixel32(70, 10), 0xFFFF0000)) << "a bitmap pixel scaled without smoothing";
    EXPECT_TRUE(near(target.getPixel32(90, 30), 0xFF00FF00));
    pixels->dispose();
    BitmapData again(120, 60, true, 0);
    // The same tree is drawn into a fresh target, so the disposal is the only difference.
    DisplayListRenderer::draw(again, root);
    EXPECT_TRUE(near(again.getPixel32(70, 10), 0)) << "a disposed bitmap shows nothing";
}

TEST(DisplayRenderTest, TextShowsLatinAndChineseGlyphsInTheFormatsColour) {
    const std::string latin = "Score";
    const std::string chinese = "\xE6\xB8\xB8\xE6\x88\x8F\xE6\xAC\xA1\xE6\x95\xB0";  // 游戏次数
    platform::TextLayout layout;
    // Lays the mixed string out directly, with no field and no drawing, so only the glyph lookup
    // is tested.
    layout.update("Score " + chinese +
                      "\xEF\xBC\x9A"
                      "12",
                  platform::TextFormat("Verdana", 20, 0, false, "left"), 0);
    EXPECT_EQ(layout.unknownGlyphCount(), 0) << "every character has a face, the Chinese ones through a fallback";

    BitmapData target(300, 80, false, 0xFF000000);
    Sprite root;
    auto latinField = std::make_shared<platform::TextField>();
    latinField->setDefaultTextFormat(platform::TextFormat("Verdana", 24, 0xFFFFFF));
    latinField->setText(latin);
    latinField->setWidth(150);
    auto chineseField = std::make_shared<platform::TextField>();
    chineseField->setDefaultTextFormat(platform::TextFormat("SHeiti", 24, 0x00FF00));
    chineseField->setText(chinese);
    chineseField->setX(150);
    chineseField->setWidth(150);
    root.addChild(latinField);
    root.addChild(chineseField);
    DisplayListRenderer::draw(target, root);

    // Loose counts of non-black pixels, enough to show that glyphs were drawn without depending on
    // exact rasterisation.
    EXPECT_GT(marked(target, 0, 0, 150, 40, 0xFF000000), 60) << "the Latin text draws pixels";
    EXPECT_GT(marked(target, 150, 0, 300, 40, 0xFF000000), 100) << "the Chinese text draws pixels";
    EXPECT_EQ(marked(target, 0, 40, 300, 80, 0xFF000000), 0) << "nothing below one line of text";
    bool green = false;
    for (int y = 0; y < 40 && !green; ++y) {
        // Looks for one pixel exactly equal to the green, which only a fully covered glyph pixel
        // can give; edge pixels blend with the black.
        for (int x = 150; x < 300 && !green; ++x) green = target.getPixel32(x, y) == 0xFF00FF00;
    }
    EXPECT_TRUE(green) << "glyph cores are drawn in the format's colour";
}

TEST(DisplayRenderTest, TextIsClippedToItsBoxAndSitsOnItsBackground) {
    BitmapData target(200, 60, false, 0xFFFFFFFF);
    auto field = std::make_shared<platform::TextField>();
    field->setDefaultTextFormat(platform::TextFormat("Verdana", 40, 0x000000));
    // At size 40 the text overflows the 100 × 30 box both across and down, so any mark outside the
    // box would be text spilling out.
    field->setText("Clipped text that is far too long");
    field->setWidth(100);
    field->setHeight(30);
    field->setBackground(true);
    field->setBackgroundColor(0x550000);
    Sprite root;
    root.addChild(field);
    DisplayListRenderer::draw(target, root);
    // 99,29 is the last pixel inside the box and may fall on a glyph, so either colour is
    // accepted.
    EXPECT_TRUE(near(target.getPixel32(99, 29), 0xFF550000) || near(target.getPixel32(99, 29), 0xFF000000))
        << "inside the box: background or text";
    EXPECT_EQ(marked(target, 100, 0, 200, 60, 0xFFFFFFFF), 0) << "nothing right of the box";
    EXPECT_EQ(marked(target, 0, 30, 200, 60, 0xFFFFFFFF), 0) << "nothing below the box";
}

TEST(DisplayRenderTest, AScrolledTextFieldDrawsItsLaterLines) {
    // Builds a fresh field and target on each call, so the two scroll positions are measured
    // separately.
    const auto drawn = [](int scrollV) {
        BitmapData target(100, 24, false, 0xFFFFFFFF);
        auto field = std::make_shared<platform::TextField>();
        field->setDefaultTextFormat(platform::TextFormat("DejaVu Sans", 14, 0x000000));
        // Four lines with glyphs only on the last; the 24-pixel box shows about one line of
        // 14-pixel text.
        field->setText("\n\n\nMMMM");
        field->setHeight(24);
        field->setScrollV(scrollV);
        Sprite root;
        root.addChild(field);
        DisplayListRenderer::draw(target, root);
        return marked(target, 0, 0, 100, 24, 0xFFFFFFFF);
    };
    EXPECT_EQ(drawn(1), 0) << "the top lines are empty";
    EXPECT_GT(drawn(4), 30) << "scrolled to the last line, its glyphs show";
}

TEST(DisplayRenderTest, AHeadlessStageComposesItsDisplayListOverTheScreen) {
    platform::HeadlessStage stage;
    stage.setColor(0x202020);
    auto panel = std::make_shared<Shape>();
    panel->graphics().beginFill(0xFFFFFF, 0.5);
    panel->graphics().drawRect(0, 0, 100, 100);
    stage.addChild(panel);
    // captureFrame composes the stage colour and the display list into a frame of the stage's
    // size, here 750 wide.
    const auto frame = stage.captureFrame();
    EXPECT_EQ(frame->width(), 750);
    // 0x20 + (0xFF - 0x20) × 0.5 = 143.5, about 0x90, in each colour channel.
    EXPECT_TRUE(near(frame->getPixel32(50, 50), 0xFF909090)) << "half white over the stage colour";
    EXPECT_TRUE(near(frame->getPixel32(150, 50), 0xFF202020));
    EXPECT_TRUE(DisplayListRenderer::hasVisibleContent(stage));
    panel->setVisible(false);
    // With its only child hidden, the stage colour alone does not count as visible content.
    EXPECT_FALSE(DisplayListRenderer::hasVisibleContent(stage));
}

}  // namespace
