/*
 * Checks HtmlText, which parses a small HTML subset, relative to a field's font size, into plain
 * text and styled runs over it. Tags drop out of the text, entities decode, and runs split
 * wherever a tag opens or closes, each run carrying the styles of every tag around it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/HtmlText.h"

namespace {

using platform::HtmlText;

TEST(HtmlTextTest, ReadsThePlainTextOfTheSubset) {
    struct Case {
        std::string html;
        std::string text;
    };
    // Line tags become breaks, list items get a marker with a break between items, unknown
    // entities and lone ampersands or angle brackets pass through, and a stray closing tag is
    // ignored.
    for (const Case& c : {
             Case{"plain", "plain"},
             Case{"<b>bold</b> and <i>italic</i>", "bold and italic"},
             Case{"one<br>two<BR/>three", "one\ntwo\nthree"},
             Case{"<p>first</p><p align='center'>second</p>", "first\nsecond"},
             Case{"<li>one</li><li>two</li>", "\xE2\x80\xA2 one\n\xE2\x80\xA2 two"},
             Case{"&lt;tag&gt; &amp; &quot;q&quot; &#65;&#x42; &unknown; &", "<tag> & \"q\" AB &unknown; &"},
             Case{"<a href=\"x\">link</a> <span class=s>span</span> <img src='i'>", "link span "},
             Case{"1 < 2 <", "1 < 2 <"},
             Case{"</b>stray close", "stray close"},
         }) {
        SCOPED_TRACE("html '" + c.html + "'");
        EXPECT_EQ(HtmlText(c.html, 12.0).plainText(), c.text);
    }
}

TEST(HtmlTextTest, RunsCarryTheStyleOfTheirTags) {
    // This gives five runs, for a, b, c, d and e. The +3 size counts from the field's 12, giving
    // 15, which the nested underline run inherits; runs[2] spans character 2 to 3 of the plain
    // text.
    const HtmlText html("a<b>b<font face='Arial' size='+3' color='#ff8000'>c<u>d</u></font></b>e", 12.0);
    const std::vector<HtmlText::Run>& runs = html.runs();
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].style, HtmlText::Style{});
    EXPECT_TRUE(runs[1].style.bold);
    const HtmlText::Style& font = runs[2].style;
    EXPECT_EQ(font.font, "Arial");
    EXPECT_EQ(font.size, 15.0) << "a relative size counts from the field's size";
    EXPECT_EQ(font.color, 0xFF8000u);
    EXPECT_TRUE(font.bold) << "styles nest";
    EXPECT_TRUE(runs[3].style.underline);
    EXPECT_EQ(runs[3].style.size, 15.0);
    EXPECT_EQ(runs[4].style, HtmlText::Style{}) << "closing the outer tag ends every style inside it";
    EXPECT_EQ(runs[2].start, 2u);
    EXPECT_EQ(runs[2].end, 3u);
}

}  // namespace
