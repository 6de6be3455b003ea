/*
 * Renders text fields on a headless GL context and reads the frame back to check what was drawn.
 * The fixture draws the whole stage onto black at one pixel per point and measures lit pixels by
 * band of rows. Tests place fields at distinct heights so each field can be measured on its own.
 * Mini-font glyphs are checked pixel by pixel; native text is checked by ink counts and extents,
 * including after a context loss and when it is taller than its box.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/display/Stage.h"
#include "engine/render/RenderSupport.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/text/TextFieldAutoSize.h"
#include "platform/media/BitmapData.h"
#include "support/GlTestDevice.h"
#include "support/TestEngine.h"

namespace {

using platform::BitmapData;
using vovuvuzo::BitmapFont;
using vovuvuzo::TextField;

constexpr int WIDTH = 200;
constexpr int HEIGHT = 150;

using testsupport::glProvider;

// The lit (bright) pixels of a region of a frame: how many, and the leftmost and rightmost column.
struct Ink {
    int count = 0;
    // Starts past the last column, and right starts before the first, so any lit pixel sets both;
    // with no lit pixel, left stays greater than right.
    int left = WIDTH;
    int right = -1;
};

// A stage of WIDTH x HEIGHT points on a GL context, one pixel per point, drawn on black.
class TextFieldGlTest : public ::testing::Test {
protected:
    // ASSERT in SetUp ends the test before its body when no GL device is available.
    void SetUp() override { ASSERT_NE(testsupport::sharedGlDevice(), nullptr) << "no headless GL device"; }

    // Render order: start the frame, and project WIDTH x HEIGHT so one point is one pixel. Target
    // the back buffer without depth test or culling, clear to opaque black, render the stage and
    // end the quad batch. Only then is the back buffer read into a bitmap.
    BitmapData drawFrame() {
        platform::Context3D& context = engine.context();
        support.nextFrame();
        support.setOrthographicProjection(0, 0, WIDTH, HEIGHT);
        context.setRenderToBackBuffer();
        context.setDepthTest(false, "always");
        context.setCulling("none");
        support.clear(0x000000, 1.0);
        engine.engine().stage()->render(support, 1.0);
        support.finishQuadBatch();
        BitmapData frame(WIDTH, HEIGHT, true, 0);
        context.drawToBitmapData(frame);
        return frame;
    }

    // Positions the field at y and adds it to the stage; the field is returned so the caller can
    // keep setting it up.
    std::shared_ptr<TextField> add(std::shared_ptr<TextField> field, double y) {
        field->setY(y);
        engine.engine().stage()->addChild(field);
        return field;
    }

    // White text on black lights every channel, so a low byte above 0x80 is enough to count the
    // pixel as lit.
    static bool lit(const BitmapData& frame, int x, int y) { return (frame.getPixel32(x, y) & 0xFF) > 0x80; }

    static Ink ink(const BitmapData& frame, int top, int bottom) {
        Ink found;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                if (!lit(frame, x, y)) continue;
                ++found.count;
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
            }
        }
        return found;
    }

    testsupport::TestEngine engine{glProvider(), "baselineConstrained", WIDTH, HEIGHT};
    vovuvuzo::RenderSupport support;
};

// The mini A is drawn at native size with no scaling, so each glyph row maps to one pixel row. Its
// y offset of 2 puts those rows at 2 to 6, in columns 0 to 4.
TEST_F(TextFieldGlTest, MiniFontGlyphsAreDrawnPixelForPixel) {
    const auto field =
        add(std::make_shared<TextField>(48, 25, "A", BitmapFont::MINI, BitmapFont::NATIVE_SIZE, 0xFFFFFF), 0);
    field->setHAlign("left");
    field->setVAlign("top");
    const BitmapData frame = drawFrame();
    struct Pixel {
        int x;
        int y;
        bool lit;
    };
    // The glyph's top row is .###., its middle row #####, its lower rows #...#, 2 points down.
    for (const Pixel& p : {Pixel{0, 2, false}, Pixel{2, 2, true}, Pixel{0, 4, true}, Pixel{4, 4, true},
                           Pixel{2, 5, false}, Pixel{0, 6, true}, Pixel{2, 6, false}, Pixel{2, 1, false}}) {
        SCOPED_TRACE("pixel " + std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(lit(frame, p.x, p.y), p.lit);
    }
    EXPECT_EQ(ink(frame, 0, HEIGHT).right, 4) << "nothing right of the one glyph";
}

// Native glyph shapes depend on the font renderer, so only loose bounds are checked: the ink
// count, a gutter of about 2 pixels at each side, and the position. The right-aligned field must
// draw the same ink as the left one, within a tenth. The third field keeps the default horizontal
// alignment, centre.
TEST_F(TextFieldGlTest, NativeTextShowsLatinAndChineseAlignedInItsField) {
    const auto left = add(std::make_shared<TextField>(WIDTH, 40, "Hello", "Verdana", 20, 0xFFFFFF), 0);
    left->setHAlign("left");
    const auto right = add(std::make_shared<TextField>(WIDTH, 40, "Hello", "Verdana", 20, 0xFFFFFF), 50);
    right->setHAlign("right");
    add(std::make_shared<TextField>(WIDTH, 40, "\xE6\xB8\xB8\xE6\x88\x8F\xE6\xAC\xA1\xE6\x95\xB0", "SHeiti", 20,
                                    0xFFFFFF),
        100);
    const BitmapData frame = drawFrame();

    const Ink leftInk = ink(frame, 0, 40);
    EXPECT_GT(leftInk.count, 60) << "the Latin text is drawn";
    EXPECT_GE(leftInk.left, 2) << "left-aligned text starts after the 2-pixel gutter";
    EXPECT_LE(leftInk.left, 6);
    const Ink rightInk = ink(frame, 50, 90);
    EXPECT_NEAR(rightInk.count, leftInk.count, leftInk.count / 10) << "the same text, aligned right";
    EXPECT_LE(rightInk.right, WIDTH - 3) << "right-aligned text ends before the gutter";
    EXPECT_GE(rightInk.right, WIDTH - 8);
    const Ink chineseInk = ink(frame, 100, 140);
    EXPECT_GT(chineseInk.count, 150) << "the Chinese glyphs are drawn";
    EXPECT_NEAR((chineseInk.left + chineseInk.right) / 2.0, WIDTH / 2.0, 4.0) << "centred by default";
}

// The ink count after a context loss must equal the count before exactly, so the text texture must
// show the same text on the new context.
TEST_F(TextFieldGlTest, NativeTextIsRenderedAgainAfterTheContextIsLost) {
    add(std::make_shared<TextField>(WIDTH, 40, "Restored", "Verdana", 20, 0xFFFFFF), 0);
    const int before = ink(drawFrame(), 0, 40).count;
    ASSERT_GT(before, 60);
    engine.loseContext();
    EXPECT_EQ(ink(drawFrame(), 0, 40).count, before) << "the texture shows the same text on the new context";
}

TEST_F(TextFieldGlTest, NativeTextTallerThanItsBoxShowsTheLinesItsAlignmentBringsIntoTheBox) {
    // Line k of ten holds k letters, so the widest line a field shows tells which lines it shows.
    std::string tenLines;
    for (int line = 1; line <= 10; ++line) tenLines += std::string(static_cast<std::size_t>(line), 'W') + "\n";
    // Drops the final line feed so the text ends with the tenth line.
    tenLines.pop_back();
    // A field auto-sized vertically around two lines gives a box height that holds two lines at
    // this size.
    const auto twoLines = std::make_shared<TextField>(WIDTH, 1, "W\nW", "Verdana", 10);
    twoLines->setAutoSize(vovuvuzo::TextFieldAutoSize::VERTICAL);
    const int boxHeight = static_cast<int>(twoLines->height());

    struct Case {
        const char* vAlign;
        int top;
        double widestLine;
    };
    const Case cases[] = {{"top", 35, 2.0}, {"center", 70, 6.0}, {"bottom", 105, 10.0}};
    // Ten W's on one line at y 0: the width of its ink divided by 10 gives the width of one
    // letter.
    const auto reference = add(std::make_shared<TextField>(WIDTH, boxHeight, "WWWWWWWWWW", "Verdana", 10, 0xFFFFFF), 0);
    reference->setHAlign("left");
    for (const Case& c : cases) {
        const auto field = add(std::make_shared<TextField>(WIDTH, boxHeight, tenLines, "Verdana", 10, 0xFFFFFF), c.top);
        field->setHAlign("left");
        field->setVAlign(c.vAlign);
    }
    const BitmapData frame = drawFrame();

    const Ink letters = ink(frame, 0, boxHeight);
    ASSERT_GT(letters.count, 0);
    const double letterWidth = (letters.right - letters.left + 1) / 10.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("vertical alignment ") + c.vAlign);
        // Measures only this field's own box height, so neighbouring fields add no ink.
        const Ink shown = ink(frame, c.top, c.top + boxHeight);
        ASSERT_GT(shown.count, 0) << "lines are drawn";
        // A sliver of the line below the box's last full line may show as well.
        EXPECT_NEAR((shown.right - shown.left + 1) / letterWidth, c.widestLine + 0.5, 0.75);
    }
}

}  // namespace
