/*
 * Checks text laid out and drawn with real faces: mapped font names must find a face for Latin and
 * Chinese characters, leading, kerning and HTML font sizes must change the measured size, and HTML
 * colours and a drop shadow filter must show in drawn pixels. The format helper turns every
 * optional style off, so the one change a test makes is the only difference between its
 * measurements.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/DisplayListRenderer.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/media/BitmapData.h"
#include "platform/text/BitmapFilter.h"
#include "platform/text/TextLayout.h"

namespace {

using platform::BitmapData;
using platform::TextFormat;
using platform::TextLayout;

TextFormat format(double size = 20.0) {
    TextFormat made("Verdana", size, 0x000000, false, "left");
    made.italic = false;
    made.underline = false;
    made.kerning = false;
    made.leading = 0.0;
    return made;
}

// Pixels of the bitmap matching the test, inside [x0, x1) x [y0, y1).
template <class Test>
int count(const BitmapData& bitmap, int x0, int y0, int x1, int y1, const Test& test) {
    int found = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) found += test(bitmap.getPixel32(x, y)) ? 1 : 0;
    }
    return found;
}

TEST(NativeTextTest, LatinAndChineseTextFindFacesThroughTheMapping) {
    TextLayout layout;
    // unknownGlyphCount counts characters that no face could draw; zero means the mapping's
    // fallbacks covered the Chinese part.
    layout.update("Score \xE6\xB8\xB8\xE6\x88\x8F\xE6\xAC\xA1\xE6\x95\xB0\xEF\xBC\x9A 12", format(), 0.0);
    EXPECT_EQ(layout.unknownGlyphCount(), 0) << "Verdana's text, Chinese included, has a face for every character";
    TextFormat chinese = format();
    chinese.font = "SHeiti";
    layout.update("\xE6\xB8\xB8\xE6\x88\x8F Game", chinese, 0.0);
    EXPECT_EQ(layout.unknownGlyphCount(), 0);
}

// Three lines have two gaps, so a leading of 10 adds about 20 to the height. Kerning is measured
// on repeated AV pairs at size 40, where the pairs tighten. The trailing true reads the text as
// HTML: the tags stay out of text(), and the size-40 run makes the layout more than 1.5 times the
// plain height.
TEST(NativeTextTest, LeadingKerningAndHtmlChangeTheMeasuredText) {
    TextLayout layout;
    layout.update("one\ntwo\nthree", format(), 0.0);
    const double plainHeight = layout.height();
    TextFormat spaced = format();
    spaced.leading = 10.0;
    layout.update("one\ntwo\nthree", spaced, 0.0);
    EXPECT_NEAR(layout.height(), plainHeight + 20.0, 0.5) << "leading adds space between the three lines";

    layout.update("AVAVAVAVAV", format(40.0), 0.0);
    const double unkerned = layout.width();
    TextFormat kerned = format(40.0);
    kerned.kerning = true;
    layout.update("AVAVAVAVAV", kerned, 0.0);
    EXPECT_LT(layout.width(), unkerned - 5.0) << "kerning pulls A and V together";

    layout.update("<font size='40'>Big</font> small", format(), 0.0, true);
    EXPECT_EQ(layout.text(), "Big small");
    const double htmlHeight = layout.height();
    layout.update("Big small", format(), 0.0);
    EXPECT_GT(htmlHeight, layout.height() * 1.5) << "the HTML font size applies";
}

// Draws white and green text into a transparent 200 by 60 bitmap with a red drop shadow that the
// checks expect 20 pixels to the right. Exact pixel colours are counted by region: both text
// colours must appear in the first 40 columns, red must appear from column 25 to 70, and no red
// may appear in the first 20.
TEST(NativeTextTest, HtmlTextAndFiltersAreDrawn) {
    platform::TextField field;
    TextFormat white = format(30.0);
    white.color = 0xFFFFFF;
    field.setDefaultTextFormat(white);
    field.setWidth(200);
    field.setHeight(60);
    field.setHtmlText("<b>I</b><font color='#00FF00'>I</font>");
    EXPECT_EQ(field.text(), "II");
    field.setFilters({platform::BitmapFilter::dropShadow(20.0, 0.0, 0xFF0000, 1.0, 1.0, 1.0)});

    BitmapData target(200, 60, true, 0);
    platform::DisplayListRenderer::draw(target, field);
    const auto green = [](std::uint32_t pixel) { return pixel == 0xFF00FF00; };
    const auto red = [](std::uint32_t pixel) { return pixel == 0xFFFF0000; };
    const auto white_ = [](std::uint32_t pixel) { return pixel == 0xFFFFFFFF; };
    EXPECT_GT(count(target, 0, 0, 40, 60, white_), 20) << "the plain part in the field's colour";
    EXPECT_GT(count(target, 0, 0, 40, 60, green), 20) << "the <font> part in its own colour";
    EXPECT_GT(count(target, 25, 0, 70, 60, red), 40) << "the shadow 20 pixels to the right";
    EXPECT_EQ(count(target, 0, 0, 20, 60, red), 0) << "no shadow left of its offset";
}

}  // namespace
