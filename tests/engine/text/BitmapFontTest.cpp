/*
 * Tests a bitmap font built from an in-memory XML description and a test texture whose scale
 * converts the description's pixels to points. The fixture parses each description, keeps the
 * parsed document and builds the font from its root. Most tests share a font made from
 * SYNTHETIC_FONT at scale 2, so every metric that font declares arrives halved. The tests cover
 * parsing and its error paths, and which characters the font can show. They then cover where
 * glyphs land in a box (alignment, line breaks, auto-scale, kerning, missing glyphs) and the two
 * outputs of a layout: a sprite of images and a quad batch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Image.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/text/BitmapChar.h"
#include "engine/text/BitmapFont.h"
#include "engine/textures/SubTexture.h"
#include "platform/util/Error.h"
#include "platform/util/XmlDocument.h"
#include "support/SizedTexture.h"
#include "support/TraceCapture.h"

namespace {

using platform::XmlDocument;
using vovuvuzo::BitmapFont;

// A font of size 10 with line height 10: A, B, T and o are 5 x 5 with advance 6 (B sits one
// point lower), the space is empty with advance 3, and o moves one point left after T.
const char* const SYNTHETIC_FONT = R"(<font>
  <info face="synthetic" size="20" smooth="1"/>
  <common lineHeight="20" base="16"/>
  <chars count="5">
    <char id="65" x="0" y="0" width="10" height="10" xoffset="0" yoffset="0" xadvance="12"/>
    <char id="66" x="12" y="0" width="10" height="10" xoffset="0" yoffset="2" xadvance="12"/>
    <char id="84" x="24" y="0" width="10" height="10" xoffset="0" yoffset="0" xadvance="12"/>
    <char id="111" x="36" y="0" width="10" height="10" xoffset="0" yoffset="0" xadvance="12"/>
    <char id="32" x="0" y="20" width="0" height="0" xoffset="0" yoffset="0" xadvance="6"/>
  </chars>
  <kernings count="2">
    <kerning first="84" second="111" amount="-2"/>
    <kerning first="84" second="999" amount="-2"/>
  </kernings>
</font>)";

// Where one laid-out glyph ended up and at what uniform scale; the expected values in LayoutCase
// and the measured ones from glyphsOf both use it.
struct Glyph {
    double x;
    double y;
    double scale;
};

class BitmapFontTest : public ::testing::Test {
protected:
    // Parses the XML, stores the document in mDocuments and builds the font from its root, so the
    // root's document stays held by the fixture for the rest of the test. The default scale 2
    // halves every pixel value of the description into points; scale 1 keeps the numbers as
    // written.
    std::shared_ptr<BitmapFont> makeFont(const std::string& xml, double scale = 2.0) {
        mDocuments.push_back(XmlDocument::parse(xml));
        return std::make_shared<BitmapFont>(std::make_shared<testsupport::SizedTexture>(32, 32, scale),
                                            mDocuments.back().root());
    }

    // Must stay declared before font: members are initialised in declaration order, and font's
    // initialiser calls makeFont, which appends to this vector.
    std::vector<XmlDocument> mDocuments;
    std::shared_ptr<BitmapFont> font = makeFont(SYNTHETIC_FONT);
};

// Reads each child of a laid-out sprite as a Glyph, in child order. The EXPECT checks that no
// glyph is scaled more on one axis than the other, so a single scale can stand for both.
std::vector<Glyph> glyphsOf(const vovuvuzo::Sprite& sprite) {
    std::vector<Glyph> glyphs;
    for (int i = 0; i < sprite.numChildren(); ++i) {
        const auto& child = *sprite.getChildAt(i);
        EXPECT_DOUBLE_EQ(child.scaleX(), child.scaleY());
        glyphs.push_back({child.x(), child.y(), child.scaleX()});
    }
    return glyphs;
}

// Every number here is the description's value divided by the texture scale 2: size 20 becomes 10,
// base 16 becomes a baseline of 8, B's yoffset 2 becomes 1, and its x 12 becomes a region left of
// 6. Kerning is read from the second character of a pair with the first as key, so the T/o pair is
// found on o. The pair naming id 999 has no glyph, and the font still reports five character ids.
TEST_F(BitmapFontTest, ParsesTheDescriptionInPointsOfTheTextureScale) {
    EXPECT_EQ(font->name(), "synthetic");
    EXPECT_DOUBLE_EQ(font->size(), 10);
    EXPECT_DOUBLE_EQ(font->lineHeight(), 10);
    EXPECT_DOUBLE_EQ(font->baseline(), 8);
    EXPECT_EQ(font->smoothing(), "bilinear") << "only smooth=\"0\" turns smoothing off";
    const vovuvuzo::BitmapChar* b = font->getChar('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->charID(), 'B');
    EXPECT_DOUBLE_EQ(b->yOffset(), 1);
    EXPECT_DOUBLE_EQ(b->xAdvance(), 6);
    EXPECT_DOUBLE_EQ(b->width(), 5);
    EXPECT_EQ(std::static_pointer_cast<vovuvuzo::SubTexture>(b->texture())->region(), platform::Rectangle(6, 0, 5, 5));
    EXPECT_DOUBLE_EQ(font->getChar('o')->getKerning('T'), -1);
    EXPECT_DOUBLE_EQ(font->getChar('o')->getKerning('A'), 0);
    EXPECT_EQ(font->getCharIDs().size(), 5u);
    EXPECT_EQ(font->getChar('Z'), nullptr);
}

// A size of 0 is replaced by 16 and a negative size by its magnitude, each with the warning
// checked below; scale 1 keeps the written numbers.
TEST_F(BitmapFontTest, InvalidSizesAreRepairedWithAWarning) {
    for (const auto& [size, repaired] : std::vector<std::pair<std::string, double>>{{"0", 16}, {"-12", 12}}) {
        SCOPED_TRACE(size);
        // A fresh capture for each pass, so each size is checked for its own warning.
        testsupport::TraceCapture trace;
        const auto broken = makeFont("<font><info face=\"odd\" size=\"" + size + "\"/><common lineHeight=\"8\"/></font>",
                                     1.0);
        EXPECT_DOUBLE_EQ(broken->size(), repaired);
        EXPECT_TRUE(trace.contains("[Vovuvuzo] Warning: invalid font size in 'odd' font."));
    }
}

// Both inputs are required: an empty XML element is refused with the message checked here, and a
// null texture is refused as well.
TEST_F(BitmapFontTest, ConstructionNeedsXmlWithATexture) {
    try {
        // Builds a temporary only to reach the check; ADD_FAILURE runs only if the constructor
        // returns.
        BitmapFont(std::make_shared<testsupport::SizedTexture>(8, 8), {});
        ADD_FAILURE() << "a texture without XML must be refused";
    } catch (const platform::ArgumentError& error) {
        EXPECT_EQ(error.message(), "fontXml cannot be null!");
    }
    const XmlDocument xml = XmlDocument::parse(SYNTHETIC_FONT);
    EXPECT_THROW(BitmapFont(nullptr, xml.root()), platform::ArgumentError);
}

// White space passes although the font has only a space glyph: tab, carriage return and line feed
// have no glyph in it. An empty string has nothing missing and passes.
TEST_F(BitmapFontTest, HasCharsAcceptsWhiteSpaceAndKnownGlyphsOnly) {
    EXPECT_TRUE(font->hasChars(""));
    EXPECT_TRUE(font->hasChars(" \t\r\n"));
    EXPECT_TRUE(font->hasChars("AB To"));
    EXPECT_FALSE(font->hasChars("ABC"));
    EXPECT_FALSE(font->hasChars("A\xC3\x83")) << "characters are Unicode code points (Ã)";
}

// One layout to check: the createSprite arguments and the glyphs expected, in child order. A
// negative fontSize is a multiple of the native size (-2 lays out at scale 2), and a positive one
// is in points (10 is scale 1 for this size-10 font). An empty lineHeight leaves the font's own
// 10.
struct LayoutCase {
    std::string name;
    std::string text;
    double width;
    double height;
    double fontSize;
    std::string hAlign;
    std::string vAlign;
    bool autoScale;
    bool kerning;
    std::optional<double> lineHeight;
    std::vector<Glyph> glyphs;
};

// Worked numbers at scale 1: each glyph is 5 wide with advance 6, so 'AB' needs 11 points to fit
// and 12 to align. Right alignment puts A at 100 - 12 = 88, and centring in 101 gives 44.5,
// truncated to 44. A glyph must end inside the box: in 11 points 'AAA' keeps A at 0 and 6 (ending
// at 11) and wraps the third. Lines stand 10 apart, B sits 1 lower, and kerning pulls o from 6 to
// 5 after T.
TEST_F(BitmapFontTest, LaysTextOutInTheBox) {
    // Auto-scale tries whole point sizes downward, and a word split between characters does not
    // count as fitting. At 7 points 'AAA' is 17 × 0.7 = 11.9 wide and too wide for 11; at 6 it is
    // 10.2 and fits. The ten-A word is 59 points wide at scale 1, and in a 5-point box the
    // expected result has no glyph at all. In 'A\nB\nA' the third line would reach 30 and leaves
    // the 25-point box.
    const std::vector<LayoutCase> cases = {
        {"breaks at the space and drops it", "A B", 11, 25, -1, "left", "top", false, true, {},
         {{0, 0, 1}, {0, 11, 1}}},
        {"a trailing line feed adds no line", "AB\n", 100, 100, -1, "left", "bottom", false, true, {},
         {{0, 90, 1}, {6, 91, 1}}},
        {"two line feeds make an empty line that still counts", "A\n\nB", 100, 100, -1, "left", "bottom", false,
         true, {}, {{0, 70, 1}, {0, 91, 1}}},
        {"vertical centre with the call's line height", "A", 100, 100, -1, "left", "center", false, true, 20,
         {{0, 40, 1}}},
        {"bottom with the call's line height", "A", 100, 100, -1, "left", "bottom", false, true, 20, {{0, 80, 1}}},
        {"lines stack by the call's line height", "A\nA", 100, 100, -1, "left", "top", false, true, 30,
         {{0, 0, 1}, {0, 30, 1}}},
        {"right alignment", "AB", 100, 100, -1, "right", "top", false, true, {}, {{88, 0, 1}, {94, 1, 1}}},
        {"centred offsets are truncated", "AB", 101, 100, -1, "center", "top", false, true, {},
         {{44, 0, 1}, {50, 1, 1}}},
        {"unknown names act as left and top", "A", 100, 100, -1, "middle", "middle", false, true, {}, {{0, 0, 1}}},
        {"twice the native size", "AB", 100, 100, -2, "left", "top", false, true, {}, {{0, 0, 2}, {12, 2, 2}}},
        {"a long word breaks between characters", "AAA", 11, 100, -1, "left", "top", false, true, {},
         {{0, 0, 1}, {6, 0, 1}, {0, 10, 1}}},
        {"auto-scale shrinks a long word until it fits", "AAA", 11, 100, 10, "left", "top", true, true, {},
         {{0, 0, 0.6}, {3.6, 0, 0.6}, {7.2, 0, 0.6}}},
        {"auto-scale passes over sizes at which no line fits", "A", 100, 5, 20, "left", "top", true, true, {},
         {{0, 0, 0.5}}},
        {"a word that never fits draws nothing", "AAAAAAAAAA", 5, 100, 10, "left", "top", true, true, {}, {}},
        {"lines below the box are dropped", "A\nB\nA", 100, 25, -1, "left", "top", false, true, {},
         {{0, 0, 1}, {0, 11, 1}}},
        {"a box lower than one line draws nothing", "A", 100, 9, -1, "left", "top", false, true, {}, {}},
        {"kerning after its pair", "To", 100, 100, -1, "left", "top", false, true, {}, {{0, 0, 1}, {5, 0, 1}}},
        {"no kerning after another character", "Ao", 100, 100, -1, "left", "top", false, true, {},
         {{0, 0, 1}, {6, 0, 1}}},
        {"kerning turned off", "To", 100, 100, -1, "left", "top", false, false, {}, {{0, 0, 1}, {6, 0, 1}}},
        {"a missing glyph is skipped", "A?B", 100, 100, -1, "left", "top", false, true, {}, {{0, 0, 1}, {6, 1, 1}}},
    };
    // Each case gets its own trace capture, so the missing-character check at the end sees only
    // this layout's messages.
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TraceCapture trace;
        const auto sprite = font->createSprite(c.width, c.height, c.text, c.fontSize, 0xFFFFFF, c.hAlign, c.vAlign,
                                               c.autoScale, c.kerning, c.lineHeight);
        const std::vector<Glyph> glyphs = glyphsOf(*sprite);
        ASSERT_EQ(glyphs.size(), c.glyphs.size());
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_NEAR(glyphs[i].x, c.glyphs[i].x, 1e-9) << "glyph " << i;
            EXPECT_NEAR(glyphs[i].y, c.glyphs[i].y, 1e-9) << "glyph " << i;
            EXPECT_NEAR(glyphs[i].scale, c.glyphs[i].scale, 1e-9) << "glyph " << i;
        }
        // A '?' (code 63) has no glyph: the trace names it by code, and it takes no advance, so B
        // lands at 6 in its case. Texts without '?' must log nothing of the kind.
        EXPECT_EQ(trace.contains("[Vovuvuzo] Missing character: 63"), c.text.find('?') != std::string::npos);
    }
    EXPECT_DOUBLE_EQ(font->lineHeight(), 10) << "a layout call never changes the font's line height";
}

TEST_F(BitmapFontTest, AutoScaleEndsQuicklyForHugeFontSizes) {
    // Sizes at which no line fits the height are passed over at once; a size too large to shrink
    // by one point goes to the smallest size instead of shrinking forever.
    const auto tooHigh = font->createSprite(100, 100, "AB", 1e300, 0xFFFFFF, "left", "top");
    ASSERT_EQ(tooHigh->numChildren(), 2) << "shrunk until the line fits";
    // At scale s, 'AB' needs 11s points of width and 10s of height. Scale 9 (size 90) needs 99 and
    // 90, while size 91 would need 100.1 of width, so 90 is the largest whole size that fits.
    EXPECT_NEAR(tooHigh->getChildAt(0)->scaleX(), 9.0, 1e-9) << "the largest whole size at which both glyphs fit";
    // One point less than 1e20 rounds back to 1e20 as a double, so stepping down point by point
    // would never move. The result lands at scale 0.3, which is size 3 for this size-10 font.
    const auto tooWide = font->createSprite(11, 1e300, "AAA", 1e20, 0xFFFFFF, "left", "top");
    EXPECT_EQ(tooWide->numChildren(), 3);
    EXPECT_NEAR(tooWide->getChildAt(0)->scaleX(), 0.3, 1e-9);
}

// Fills a quad batch instead of a sprite. At scale 2, A is 10 wide and fits 11 points, while B's
// line runs from 20 to 40 and leaves the 25-point box. At scale 1 the space advances 3 after A's
// 6, so B's quad starts at 9, one lower by its y offset. Each quad takes the colour passed in.
TEST_F(BitmapFontTest, QuadBatchGetsTheSameGlyphsTintedThroughOneHelperImage) {
    vovuvuzo::QuadBatch batch;
    font->fillQuadBatch(batch, 11, 25, "A B", -2, 0x336699, "left", "top", false);
    ASSERT_EQ(batch.numQuads(), 1) << "at twice the size only A fits in 11 points; B's line is below the box";
    // Empties the batch so the count checked next comes from the second fill alone.
    batch.reset();
    font->fillQuadBatch(batch, 100, 100, "A B", -1, 0x336699, "left", "top", false);
    ASSERT_EQ(batch.numQuads(), 2) << "the space is placed but adds no quad";
    EXPECT_EQ(batch.getQuadBounds(1), platform::Rectangle(9, 1, 5, 5));
    EXPECT_EQ(batch.getQuadColor(0), 0x336699u);
    EXPECT_EQ(batch.getQuadColor(1), 0x336699u);
}

// Each glyph becomes an image that carries the requested colour and shares the glyph's own texture
// from the font.
TEST_F(BitmapFontTest, SpritesTintEveryGlyphImage) {
    const auto sprite = font->createSprite(100, 100, "AB", -1, 0xFF0000, "left", "top");
    ASSERT_EQ(sprite->numChildren(), 2);
    EXPECT_EQ(std::static_pointer_cast<vovuvuzo::Image>(sprite->getChildAt(1))->color(), 0xFF0000u);
    EXPECT_EQ(std::static_pointer_cast<vovuvuzo::Image>(sprite->getChildAt(1))->texture(),
              font->getChar('B')->texture());
}

}  // namespace
