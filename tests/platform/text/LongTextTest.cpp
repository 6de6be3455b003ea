/*
 * Checks that long text in a TextField or TextLayout behaves as the same text laid out short: line
 * counts, appended text, widths, breaks, carets, and the drawing of a scrolled log. The helpers
 * build numbered lines, a 300 by 200 field in a fixed format, and a white bitmap with the field
 * drawn through a Sprite root.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/DisplayListRenderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/media/BitmapData.h"
#include "platform/text/TextLayout.h"
#include "support/PixelAssertions.h"

namespace {

using platform::BitmapData;
using platform::TextField;
using platform::TextFormat;

// Builds lines first through last minus one, each ending in a break, so the text ends with an
// empty line.
std::string lines(int first, int last, const std::string& tail = "") {
    std::string text;
    for (int line = first; line < last; ++line) text += "entry " + std::to_string(line) + tail + "\n";
    return text;
}

std::shared_ptr<TextField> field(const std::string& text) {
    auto made = std::make_shared<TextField>();
    made->setDefaultTextFormat(TextFormat("_sans", 14, 0x000000));
    made->setWidth(300);
    made->setHeight(200);
    made->setText(text);
    return made;
}

std::shared_ptr<BitmapData> picture(const std::shared_ptr<TextField>& shown) {
    auto target = std::make_shared<BitmapData>(300, 200, false, 0xFFFFFFFF);
    platform::Sprite root;
    root.addChild(shown);
    platform::DisplayListRenderer::draw(*target, root);
    return target;
}

// Scrolls a 10000-line log to its end and draws it, then draws a field holding only the lines from
// the first shown one onward; scrollV is 1-based, so top is scrollV minus 1 as a line index. Both
// drawings must match within a tolerance of 8.
TEST(LongTextTest, ALongLogIsDrawnLineByLineAsItsTailWouldBeAlone) {
    const auto log = field(lines(0, 5000));
    EXPECT_EQ(log->numLines(), 5001) << "the empty line after the last break counts";
    log->appendText(lines(5000, 10000));
    EXPECT_EQ(log->numLines(), 10001);
    EXPECT_EQ(log->text(), lines(0, 10000));
    log->setScrollV(log->maxScrollV());
    const int top = log->scrollV() - 1;
    EXPECT_GT(top, 9000);

    const auto tail = field(lines(top, 10000));
    ASSERT_LT(tail->numLines(), 200) << "short enough to be laid out whole";
    EXPECT_EQ(log->maxScrollV() - log->scrollV(), tail->maxScrollV() - tail->scrollV());
    const auto drawn = picture(log);
    const auto expected = picture(tail);
    int different = 0;
    // Below the top gutter, where the line above the first shown one may reach with its descenders.
    for (int y = 2; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            different += testsupport::near(drawn->getPixel32(x, y), expected->getPixel32(x, y), 8) ? 0 : 1;
        }
    }
    EXPECT_EQ(different, 0) << "the same lines in the same places";
}

// The layout's width is that of its widest line, here the inserted one ending in CRLF, which
// counts as one break: 300 lines, the wide one and the empty last line make 302. A CR and an LF
// appended in separate calls still make one break, and the caret after the final text sits at the
// last line's top, at the width of "last".
TEST(LongTextTest, WidthsBreaksAndCaretsOfALongLog) {
    std::string text = lines(0, 300, " \xE4\xB8\xAD");
    const std::string wide = "a much wider line than every other line of the log";
    text.insert(text.find("entry 150"), wide + "\r\n");
    platform::TextLayout layout;
    const TextFormat format("_sans", 14, 0x000000, false, "left");
    layout.update(text, format, 0.0);
    platform::TextLayout single;
    single.update(wide, format, 0.0);
    EXPECT_DOUBLE_EQ(layout.width(), single.width()) << "the widest line";
    EXPECT_EQ(layout.lineCount(), 302);

    ASSERT_TRUE(layout.append("tail\r"));
    ASSERT_TRUE(layout.append("\nlast"));
    EXPECT_EQ(layout.lineCount(), 303) << "\"\\r\" and \"\\n\" appended apart make one break";
    const platform::Rectangle caret = layout.caretRectangle(layout.text().size());
    EXPECT_DOUBLE_EQ(caret.y, layout.lineTops().back());
    single.update("last", format, 0.0);
    EXPECT_DOUBLE_EQ(caret.x, single.width()) << "after the last character of the last line";
    EXPECT_EQ(layout.unknownGlyphCount(), 0);

    platform::TextLayout wrapped;
    EXPECT_FALSE(wrapped.append("x")) << "short text is laid out whole";
}

}  // namespace
