/*
 * Renders the digit pictures for number displays: two coloured sets of fixed-size frames collected
 * as pictures, and a one-page bitmap font whose glyphs are measured, laid out in a row, then drawn
 * and described in XML. The layout pass fills Glyph records that both the drawing pass and fontXml
 * read, so the positions and offsets in the picture and in the description come from the same
 * numbers.
 */
#include "assetgen/DigitPictures.h"

#include <cairo.h>

#include <cmath>

#include "assetgen/AtlasPacker.h"
#include "assetgen/Canvas.h"
#include "assetgen/Palette.h"
#include "assetgen/TextPainter.h"

namespace assetgen {

namespace {

using namespace palette;

constexpr double LITTLE_WIDTH = 18.0;
constexpr double LITTLE_HEIGHT = 26.0;

void littleDigits(const std::string& fontName, const Colour& fill, const Colour& outline,
                  std::vector<Picture>& pictures) {
    const TextStyle style{false, 22.0, true, fill, outline, 2.4};
    for (int frame = 1; frame <= 10; ++frame) {
        Canvas canvas = Canvas::points(LITTLE_WIDTH, LITTLE_HEIGHT);
        // Frame 10 draws 0, so frames 1 to 10 show 1 to 9 and then 0.
        const std::string digit = std::to_string(frame % 10);
        TextPainter::drawCentred(canvas.context(), digit, style, LITTLE_WIDTH / 2.0, LITTLE_HEIGHT / 2.0);
        // Pads the frame to four digits: frame 7 gives "0007" and frame 10 gives "0010".
        const std::string index = frame < 10 ? "000" + std::to_string(frame) : "00" + std::to_string(frame);
        pictures.push_back(Picture{fontName + index, canvas.finish()});
    }
}

constexpr double SCORE_SIZE = 44.0;     // points of the face
constexpr double SCORE_OUTLINE = 6.0;   // points of the outline
constexpr int SCORE_CELL_GAP = 4;       // pixels between glyph cells

struct Glyph {
    int id;
    int x;
    int width;  // pixels
    int xOffset;
    int xAdvance;
};

// Rounds points to the nearest pixel at texture scale: 44 points give 88 pixels and 15.4 points
// give 31.
int pixels(double points) { return static_cast<int>(std::lround(points * Canvas::TEXTURE_SCALE)); }

std::string fontXml(const std::vector<Glyph>& glyphs, int lineHeight, int baseline, int pageWidth, int pageHeight) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<font>\n  <info face=\"" +
                      std::string(DigitPictures::SCORE_FONT) + "\" size=\"" + std::to_string(pixels(SCORE_SIZE)) +
                      "\" bold=\"1\" italic=\"0\" smooth=\"1\"/>\n  <common lineHeight=\"" +
                      std::to_string(lineHeight) + "\" base=\"" + std::to_string(baseline) + "\" scaleW=\"" +
                      std::to_string(pageWidth) + "\" scaleH=\"" + std::to_string(pageHeight) +
                      "\" pages=\"1\" packed=\"0\"/>\n  <pages>\n    <page id=\"0\" file=\"" +
                      std::string(DigitPictures::SCORE_FONT) + ".png\"/>\n  </pages>\n  <chars count=\"" +
                      std::to_string(glyphs.size()) + "\">\n";
    for (const Glyph& glyph : glyphs) {
        // Every cell starts at row 0 and spans the whole line, so yoffset is 0; the space has
        // width 0 and also gets height 0.
        xml += "    <char id=\"" + std::to_string(glyph.id) + "\" x=\"" + std::to_string(glyph.x) +
               "\" y=\"0\" width=\"" + std::to_string(glyph.width) + "\" height=\"" +
               std::to_string(glyph.width > 0 ? lineHeight : 0) + "\" xoffset=\"" + std::to_string(glyph.xOffset) +
               "\" yoffset=\"0\" xadvance=\"" + std::to_string(glyph.xAdvance) + "\" page=\"0\" chnl=\"15\"/>\n";
    }
    return xml + "  </chars>\n</font>\n";
}

}  // namespace

void DigitPictures::drawLittleDigits(std::vector<Picture>& pictures) {
    littleDigits("font_little_red", CORAL, CORAL_DARK, pictures);
    littleDigits("font_little_yellow", GOLD, GOLD_DARK, pictures);
}

// Every glyph cell spans the whole line height with the baseline at the same row, so the glyphs
// need no vertical offset; a cell is as wide as the digit's ink with its outline.
DigitPictures::BitmapFontFiles DigitPictures::drawScoreFont() {
    const TextStyle style{false, SCORE_SIZE, true, WHITE, CRYSTAL_DARK, SCORE_OUTLINE};
    const TextMetrics line = TextPainter::metrics("0", style);
    // The outline adds half its width above the glyphs and half below, so the line grows by one
    // full outline.
    const int lineHeight = pixels(line.lineHeight + SCORE_OUTLINE);
    // Only the top half of the outline lies above the glyphs, so the baseline moves down by half
    // the outline.
    const int baseline = pixels(line.baseline + SCORE_OUTLINE / 2.0);
    // The space is an advance only, with no cell: 0.35 × 44 points gives 31 pixels.
    std::vector<Glyph> glyphs{{' ', 0, 0, 0, pixels(SCORE_SIZE * 0.35)}};
    int penX = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const TextMetrics metrics = TextPainter::metrics(std::string(1, digit), style);
        // The ink is widened by half the outline on each side, then floored and ceiled to whole
        // pixels; inkX 1.2 gives left = floor((1.2 − 3) × 2) = −4, which is stored as the glyph's
        // xoffset.
        const int left = static_cast<int>(std::floor((metrics.inkX - SCORE_OUTLINE / 2.0) * Canvas::TEXTURE_SCALE));
        const int right = static_cast<int>(
            std::ceil((metrics.inkX + metrics.inkWidth + SCORE_OUTLINE / 2.0) * Canvas::TEXTURE_SCALE));
        glyphs.push_back(Glyph{digit, penX, right - left, left, pixels(metrics.advance)});
        // Cells sit side by side with a 4-pixel gap, so penX ends as the sum of all cells and
        // gaps, including one trailing gap.
        penX += right - left + SCORE_CELL_GAP;
    }
    // A page of power-of-two sides uploads without being copied into a larger picture first.
    const int pageWidth = AtlasPacker::powerOfTwo(penX);
    const int pageHeight = AtlasPacker::powerOfTwo(lineHeight);
    Canvas canvas(pageWidth, pageHeight, Canvas::TEXTURE_SCALE);
    for (const Glyph& glyph : glyphs) {
        if (glyph.width == 0) continue;
        // This pen origin puts the cell's left edge at glyph.x: x 0 with xoffset −4 draws from 2
        // points.
        const double originX = (glyph.x - glyph.xOffset) / Canvas::TEXTURE_SCALE;
        TextPainter::drawAt(canvas.context(), std::string(1, static_cast<char>(glyph.id)), style, originX,
                            SCORE_OUTLINE / 2.0);
    }
    return BitmapFontFiles{canvas.finish(), fontXml(glyphs, lineHeight, baseline, pageWidth, pageHeight)};
}

}  // namespace assetgen
