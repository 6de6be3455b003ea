/*
 * Tests the built-in mini font: a compressed RGBA sheet and an XML description held by
 * MiniBitmapFont, and the BitmapFont that an empty argument list builds from them. The first two
 * tests work on the data alone: the sheet is inflated and compared pixel by pixel with the glyph
 * rectangles its XML lists, and the XML is checked for its character set and sample metrics. The
 * fixture-based tests need an engine with lost-context handling switched on before the engine
 * starts, since one of them loses the context and expects the mini texture to be uploaded again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Vovuvuzo.h"
#include "engine/display/QuadBatch.h"
#include "engine/text/BitmapChar.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/MiniBitmapFont.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/SubTexture.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/util/NumberConversion.h"
#include "support/TestEngine.h"

namespace {

using vovuvuzo::BitmapFont;
using vovuvuzo::MiniBitmapFont;

constexpr int W = MiniBitmapFont::BITMAP_WIDTH;
constexpr int H = MiniBitmapFont::BITMAP_HEIGHT;

// Reads the four bytes of the pixel at column x, row y of a row-major sheet W pixels wide and
// packs them with the first byte highest. Opaque white therefore reads 0xFFFFFFFF and transparent
// black reads 0; pixel (2, 1) starts at byte (1 × W + 2) × 4.
std::uint32_t pixelAt(const std::vector<std::uint8_t>& sheet, int x, int y) {
    const std::size_t offset = (static_cast<std::size_t>(y) * W + x) * 4;
    return static_cast<std::uint32_t>(sheet[offset]) << 24 | static_cast<std::uint32_t>(sheet[offset + 1]) << 16 |
           static_cast<std::uint32_t>(sheet[offset + 2]) << 8 | sheet[offset + 3];
}

// The glyph's pixels as rows of '#' (opaque white) and '.' (transparent black); '?' otherwise.
std::vector<std::string> picture(const std::vector<std::uint8_t>& sheet, int x, int y, int width, int height) {
    std::vector<std::string> rows;
    for (int row = y; row < y + height; ++row) {
        std::string line;
        for (int column = x; column < x + width; ++column) {
            const std::uint32_t pixel = pixelAt(sheet, column, row);
            line += pixel == 0xFFFFFFFF ? '#' : pixel == 0 ? '.' : '?';
        }
        rows.push_back(line);
    }
    return rows;
}

// One char element of the description, with its numeric attributes in the order the XML gives
// them.
struct CharRow {
    int id, x, y, width, height, xoffset, yoffset, xadvance;
};

// The glyph rows of the description, read straight from its XML.
std::vector<CharRow> describedChars() {
    std::vector<CharRow> rows;
    // Reads one attribute as a 32-bit integer; an absent attribute is parsed from an empty string.
    const auto number = [](const platform::XmlElement& element, const char* name) {
        return platform::toInt32(platform::parseInt(element.attribute(name).value_or("")));
    };
    for (const platform::XmlElement c : MiniBitmapFont::xml().child("chars").children("char")) {
        rows.push_back({number(c, "id"), number(c, "x"), number(c, "y"), number(c, "width"), number(c, "height"),
                        number(c, "xoffset"), number(c, "yoffset"), number(c, "xadvance")});
    }
    return rows;
}

// The inflated sheet holds 4 bytes per pixel, so 32768 bytes are W × H pixels. Three passes
// follow. Each glyph rectangle must lie inside the sheet and hold ink unless it is the space.
// Every pixel must be pure white or fully transparent, and no ink may lie outside all rectangles.
// Four glyphs are then drawn out at the x, y, width and height of their char rows and compared row
// by row.
TEST(MiniBitmapFontTest, SheetInflatesToWhiteGlyphsExactlyWhereTheDescriptionPutsThem) {
    const std::vector<std::uint8_t> sheet = MiniBitmapFont::inflateSheet();
    ASSERT_EQ(sheet.size(), 32768u);
    const auto header = MiniBitmapFont::BITMAP_DATA.front() >> 16;
    EXPECT_EQ(header, 0x78DAu) << "a zlib stream at the best compression level";

    // One flag per sheet pixel, set inside any glyph rectangle, so the stray count below finds ink
    // that no rectangle describes.
    std::vector<bool> covered(static_cast<std::size_t>(W * H), false);
    for (const CharRow& c : describedChars()) {
        SCOPED_TRACE("glyph " + std::to_string(c.id));
        bool inked = false;
        for (int y = c.y; y < c.y + c.height; ++y) {
            for (int x = c.x; x < c.x + c.width; ++x) {
                ASSERT_TRUE(x < W && y < H) << "glyph rectangle inside the sheet";
                covered[static_cast<std::size_t>(y * W + x)] = true;
                inked = inked || pixelAt(sheet, x, y) == 0xFFFFFFFF;
            }
        }
        EXPECT_EQ(inked, c.id != 32) << "every glyph but the space has ink";
    }
    int stray = 0;
    for (int i = 0; i < W * H; ++i) {
        const std::uint32_t pixel = pixelAt(sheet, i % W, i / W);
        EXPECT_TRUE(pixel == 0 || pixel == 0xFFFFFFFF) << "only white and transparent pixels";
        if (!covered[static_cast<std::size_t>(i)] && pixel != 0) ++stray;
    }
    EXPECT_EQ(stray, 0) << "no ink outside the described glyph rectangles";

    EXPECT_EQ(picture(sheet, 72, 27, 5, 5), (std::vector<std::string>{".###.", "#...#", "#####", "#...#", "#...#"}))
        << "A";
    EXPECT_EQ(picture(sheet, 115, 33, 5, 5), (std::vector<std::string>{".###.", "#..##", "#.#.#", "##..#", ".###."}))
        << "0";
    EXPECT_EQ(picture(sheet, 54, 19, 4, 6),
              (std::vector<std::string>{".###", "#..#", "#..#", ".###", "...#", "###."}))
        << "g";
    EXPECT_EQ(picture(sheet, 1, 1, 5, 9),
              (std::vector<std::string>{".#...", "#.#.#", "...#.", ".....", ".###.", "#...#", "#####", "#...#",
                                        "#...#"}))
        << "Ã";
}

// Ids 32 to 126 and 161 to 255 make 95 each, plus 8364, for 191. The set must equal that range,
// and the row count must also be 191, so no id appears twice. The listed rows pin the full metrics
// of a sample of glyphs, among them the empty space with yoffset 127 and a glyph with a negative
// yoffset.
TEST(MiniBitmapFontTest, DescriptionKeepsTheMetricsCharacterSetAndListedRows) {
    const std::vector<CharRow> rows = describedChars();
    std::set<int> ids;
    for (const CharRow& row : rows) ids.insert(row.id);
    std::set<int> expected = {8364};
    for (int id = 32; id <= 126; ++id) expected.insert(id);
    for (int id = 161; id <= 255; ++id) expected.insert(id);
    EXPECT_EQ(ids, expected) << "32-126, 161-255 and the euro sign, each once";
    EXPECT_EQ(rows.size(), 191u);

    const std::vector<CharRow> listed = {
        {32, 6, 56, 0, 0, 0, 127, 3},   {33, 37, 45, 1, 5, 1, 2, 3},   {46, 97, 51, 1, 1, 0, 6, 2},
        {48, 115, 33, 5, 5, 0, 2, 6},   {65, 72, 27, 5, 5, 0, 2, 6},   {87, 20, 27, 7, 5, 0, 2, 8},
        {97, 67, 45, 4, 4, 0, 3, 5},    {103, 54, 19, 4, 6, 0, 3, 5},  {106, 13, 19, 2, 7, 0, 2, 3},
        {195, 1, 1, 5, 9, 0, -2, 6},    {8364, 65, 27, 6, 5, 0, 2, 7},
    };
    // Every row with the wanted id is compared, not only the first; found fails the check when the
    // id is absent.
    for (const CharRow& want : listed) {
        SCOPED_TRACE("glyph " + std::to_string(want.id));
        bool found = false;
        for (const CharRow& row : rows) {
            if (row.id != want.id) continue;
            found = true;
            EXPECT_EQ(std::vector<int>({row.x, row.y, row.width, row.height, row.xoffset, row.yoffset, row.xadvance}),
                      std::vector<int>({want.x, want.y, want.width, want.height, want.xoffset, want.yoffset,
                                        want.xadvance}));
        }
        EXPECT_TRUE(found);
    }
    // The glyphs stand in nine bands, and every glyph's top edge must be one of the bands' tops.
    const std::set<int> rowTops = {1, 11, 19, 27, 33, 39, 45, 51, 56};
    for (const CharRow& row : rows) EXPECT_TRUE(rowTops.count(row.y)) << "glyph " << row.id << " stands in a row";
}

class MiniBitmapFontEngineTest : public ::testing::Test {
protected:
    // Switches lost-context handling on and returns a value only so the call can serve as a member
    // initialiser. Declared before engine, it runs before the engine is built.
    static bool handlingLostContext() {
        vovuvuzo::Vovuvuzo::setHandleLostContext(true);
        return true;
    }

    // Set before the engine exists, as the engine requires.
    const bool mHandlesLostContext = handlingLostContext();
    testsupport::TestEngine engine;
};

// An argument-less BitmapFont is the mini font: 8 points with 8-point lines, baseline 7 and no
// smoothing. Its glyphs are read at scale 1, so W's region is its char row as written. No glyph
// has a kerning against A, and this is checked on each of the 191 ids.
TEST_F(MiniBitmapFontEngineTest, FontWithoutArgumentsIsTheMiniFont) {
    const BitmapFont font;
    EXPECT_EQ(font.name(), "mini");
    EXPECT_DOUBLE_EQ(font.size(), 8);
    EXPECT_DOUBLE_EQ(font.lineHeight(), 8);
    EXPECT_DOUBLE_EQ(font.baseline(), 7);
    EXPECT_EQ(font.smoothing(), "none");
    EXPECT_EQ(font.getCharIDs().size(), 191u);
    const vovuvuzo::BitmapChar* w = font.getChar('W');
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::static_pointer_cast<vovuvuzo::SubTexture>(w->texture())->region(),
              platform::Rectangle(20, 27, 7, 5));
    EXPECT_DOUBLE_EQ(w->xAdvance(), 8);
    EXPECT_DOUBLE_EQ(font.getChar(195)->yOffset(), -2);
    for (const std::int32_t id : font.getCharIDs()) {
        EXPECT_DOUBLE_EQ(font.getChar(id)->getKerning('A'), 0) << "no kernings in glyph " << id;
    }

    // Default layout arguments are enough to fill a batch: in 'a b', a and b become quads and the
    // space none.
    vovuvuzo::QuadBatch batch;
    BitmapFont mini;
    mini.fillQuadBatch(batch, 100, 20, "a b");
    EXPECT_EQ(batch.numQuads(), 2) << "the space is placed but adds no quad";
}

// Each call to texture() builds its own texture with its own native texture, 128 x 64 at scale 1.
// Column 72, row 27 is A's top-left corner, where the glyph's first row '.###.' is empty, and the
// next column is ink. After a context loss the same texture object gets a new native texture whose
// pixels equal those of the first upload.
TEST_F(MiniBitmapFontEngineTest, EveryReadMakesANewTextureThatRestoresByDecodingAgain) {
    const auto first = MiniBitmapFont::texture();
    const auto second = MiniBitmapFont::texture();
    ASSERT_NE(first, second);
    ASSERT_NE(first->base(), nullptr);
    EXPECT_NE(first->base(), second->base()) << "two native textures";
    EXPECT_DOUBLE_EQ(first->width(), 128);
    EXPECT_DOUBLE_EQ(first->height(), 64);
    EXPECT_DOUBLE_EQ(first->scale(), 1);

    const auto* uploaded = platform::RecordingContext3D::textureLevel(*first->base(), 0);
    ASSERT_NE(uploaded, nullptr);
    EXPECT_EQ(uploaded->pixel(72, 27), 0u) << "A's top left corner is empty";
    EXPECT_EQ(uploaded->pixel(73, 27), 0xFFFFFFFFu) << "A's top bar is white";

    // Kept to show that the native texture is replaced after the loss, not reused.
    const auto oldBase = first->base();
    engine.loseContext();
    ASSERT_NE(first->base(), nullptr);
    EXPECT_NE(first->base(), oldBase) << "a new native texture after the loss";
    const auto* restored = platform::RecordingContext3D::textureLevel(*first->base(), 0);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->pixels, uploaded->pixels) << "the sheet is decoded and uploaded again";
}

}  // namespace
