/*
 * Loads a bitmap font from its XML description and lays text out in it. The constructor parses
 * glyphs and kerning pairs into BitmapChar objects over sub-textures of the font texture. Both
 * drawing calls then run arrangeChars, which decodes the UTF-8 text into a shared buffer and
 * places glyphs line by line in native points. With autoScale it repeats the pass at smaller sizes
 * until the text fits. placeLines then aligns the collected lines and converts them to points.
 * Locations, line arrays, sLines and sCodes are shared by every font and stay valid only until the
 * PoolRecharge of the drawing call runs.
 */
#include "engine/text/BitmapFont.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/display/Image.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/text/BitmapChar.h"
#include "engine/text/MiniBitmapFont.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureSmoothing.h"
#include "engine/utils/StringUtil.h"
#include "platform/app/Trace.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"

namespace vovuvuzo {

namespace {

constexpr double MIN_AUTO_SCALE_SIZE = 3.0;
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// The lines of the layout in progress, shared by every font.
std::vector<CharLocation::Vector*> sLines;
// The characters of the text being laid out, reused from call to call.
std::vector<char32_t> sCodes;

// One character of UTF-8 text from `index` on; malformed bytes read as U+FFFD, one byte each.
char32_t decodeUtf8(std::string_view text, std::size_t& index) noexcept {
    // The lead byte decides the sequence length. For example, é arrives as 0xC3 0xA9: 0xC3 has the
    // 110xxxxx form, so one continuation byte follows, code starts at 0x03 and becomes 0x03 << 6 |
    // 0x29 = 0xE9.
    const auto lead = static_cast<unsigned char>(text[index++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else {
        // A continuation byte or a byte from 0xF8 to 0xFF cannot start a character.
        return REPLACEMENT_CHARACTER;
    }
    // On a truncated or broken sequence, index has moved only past the lead byte, so the following
    // bytes are decoded again on their own.
    if (index + extra > text.size()) return REPLACEMENT_CHARACTER;
    for (int i = 0; i < extra; ++i) {
        const auto next = static_cast<unsigned char>(text[index + i]);
        if ((next & 0xC0) != 0x80) return REPLACEMENT_CHARACTER;
        code = (code << 6) | (next & 0x3F);
    }
    index += extra;
    return code;
}

const std::vector<char32_t>& decodeText(std::string_view text) {
    // Clears and refills the file-wide buffer, so the returned reference is overwritten by the
    // next call.
    sCodes.clear();
    for (std::size_t index = 0; index < text.size();) sCodes.push_back(decodeUtf8(text, index));
    return sCodes;
}

double numberAttribute(const platform::XmlElement& element, std::string_view name) noexcept {
    // A missing attribute is parsed as an empty string view.
    return platform::parseFloat(element.attribute(name).value_or(std::string_view()));
}

std::int32_t intAttribute(const platform::XmlElement& element, std::string_view name) noexcept {
    return platform::toInt32(platform::parseInt(element.attribute(name).value_or(std::string_view())));
}

bool isLineBreak(std::int32_t charID) noexcept {
    return charID == BitmapFont::CHAR_NEWLINE || charID == BitmapFont::CHAR_CARRIAGE_RETURN;
}

bool isWhiteSpace(std::int32_t charID) noexcept {
    return charID == BitmapFont::CHAR_SPACE || charID == BitmapFont::CHAR_TAB;
}

// The alignment offset of a free extent: all of it, half of it or nothing, as a whole number.
double alignOffset(double freeSpace, std::string_view align, std::string_view end, std::string_view center) {
    // For a free extent of 40, the end alignment gives 40 and the centre gives 20; any other name
    // gives 0, so unknown names align to the top or left.
    if (align == end) return platform::toInt32(freeSpace);
    if (align == center) return platform::toInt32(freeSpace / 2);
    return 0.0;
}

// Below this size whole steps of one point are exact.
constexpr double EXACT_STEP_LIMIT = 4503599627370496.0;

// The font size of the next auto-scale pass: one point less. When not even one line fitted the
// height, every size above fitLimit fails the same way at once, so those passes are skipped in one
// step, stopping short of the last size that could fit and of the floor of 3: the next pass is
// one the stepwise shrinking would also have reached. Sizes too large to shrink by one point go
// to the size at which a line fits, or to the floor.
double nextAutoScaleSize(double fontSize, bool lineFitted, double fitLimit) noexcept {
    // At or above the limit, a size comes only from fitLimit or the floor, never from counting
    // steps.
    if (fontSize >= EXACT_STEP_LIMIT) {
        const bool canFit = !lineFitted && fitLimit >= MIN_AUTO_SCALE_SIZE;
        return canFit ? std::min(std::floor(fitLimit), EXACT_STEP_LIMIT - 1.0) : MIN_AUTO_SCALE_SIZE;
    }
    // With fontSize 20, no line fitted and fitLimit 10.5: steps = ceil(17) - 1 = 16, then min(16,
    // ceil(9.5) - 1 = 9) = 9, giving 11. At 11 the limit term is ceil(0.5) - 1 = 0, so max(1, 0)
    // steps down to 10, which fits.
    double steps = 1.0;
    if (!lineFitted) {
        // ceil(fontSize - 3) - 1 steps keep the result above 3; from 10.5, a jump of 7 lands on
        // 3.5.
        steps = std::ceil(fontSize - MIN_AUTO_SCALE_SIZE) - 1.0;
        if (fitLimit < fontSize) steps = std::min(steps, std::ceil(fontSize - fitLimit) - 1.0);
    }
    // This branch takes at least one step, so the size shrinks on each pass that reaches it.
    return fontSize - std::max(1.0, steps);
}

// Gives every lent location and array back when a drawing call ends, also by an exception.
struct PoolRecharge {
    PoolRecharge() = default;
    PoolRecharge(const PoolRecharge&) = delete;
    PoolRecharge& operator=(const PoolRecharge&) = delete;
    ~PoolRecharge() { CharLocation::rechargePool(); }
};

// The state of one layout pass over the text.
struct LayoutPass {
    double scale = 1.0;
    double containerWidth = 0.0;
    double containerHeight = 0.0;
    double currentY = 0.0;
    // Set when the text was fully laid out, or when no further shrinking is to be tried.
    bool finished = false;
    // Whether one line height fits the container height at this pass's scale; when false, the pass
    // places nothing.
    bool lineFitted = false;
};

}  // namespace

BitmapFont::BitmapFont() : BitmapFont(nullptr, {}) {}

BitmapFont::BitmapFont(std::shared_ptr<Texture> texture, platform::XmlElement fontXml) : mTexture(std::move(texture)) {
    // No texture and no XML selects the built-in mini font; a texture without XML throws.
    if (!mTexture && !fontXml) {
        mTexture = MiniBitmapFont::texture();
        fontXml = MiniBitmapFont::xml();
    } else if (!fontXml) {
        throw platform::ArgumentError("fontXml cannot be null!");
    }
    // The helper image must exist before parsing, because a smooth attribute of "0" calls
    // setSmoothing, which goes through it.
    mHelperImage = std::make_shared<Image>(mTexture);
    parseFontXml(fontXml);
}

BitmapFont::~BitmapFont() = default;

void BitmapFont::dispose() {
    if (mTexture) mTexture->dispose();
}

void BitmapFont::parseFontXml(const platform::XmlElement& fontXml) {
    // Values in the XML are in texture pixels, and dividing by the texture scale gives points:
    // size 72 at scale 2 is 36.
    const double scale = mTexture->scale();
    const platform::Rectangle* frame = mTexture->frame();
    const platform::XmlElement info = fontXml.child("info");
    const platform::XmlElement common = fontXml.child("common");

    mName = cleanMasterString(info.attribute("face").value_or(std::string_view()));
    mSize = numberAttribute(info, "size") / scale;
    mLineHeight = numberAttribute(common, "lineHeight") / scale;
    mBaseline = numberAttribute(common, "base") / scale;
    if (info.attribute("smooth") == "0") setSmoothing(TextureSmoothing::NONE);

    if (mSize <= 0) {
        platform::trace("[Vovuvuzo] Warning: invalid font size in '" + mName + "' font.");
        // A size of 0 becomes 16 and a negative size becomes its absolute value, so later
        // divisions by mSize use a positive number.
        mSize = mSize == 0.0 ? 16.0 : -mSize;
    }
    // The texture frame's x and y, or 0 without a frame, are added to each glyph region.
    parseChars(fontXml, scale, frame ? frame->x : 0.0, frame ? frame->y : 0.0);
    parseKernings(fontXml, scale);
}

void BitmapFont::parseChars(const platform::XmlElement& fontXml, double scale, double frameX, double frameY) {
    for (const platform::XmlElement chars : fontXml.children("chars")) {
        for (const platform::XmlElement charElement : chars.children("char")) {
            const std::int32_t id = intAttribute(charElement, "id");
            const platform::Rectangle region(numberAttribute(charElement, "x") / scale + frameX,
                                             numberAttribute(charElement, "y") / scale + frameY,
                                             numberAttribute(charElement, "width") / scale,
                                             numberAttribute(charElement, "height") / scale);
            // Each glyph gets its own sub-texture of the font texture; a repeated id replaces the
            // earlier glyph through addChar.
            addChar(id, std::make_shared<BitmapChar>(id, Texture::fromTexture(mTexture, &region),
                                                     numberAttribute(charElement, "xoffset") / scale,
                                                     numberAttribute(charElement, "yoffset") / scale,
                                                     numberAttribute(charElement, "xadvance") / scale));
        }
    }
}

void BitmapFont::parseKernings(const platform::XmlElement& fontXml, double scale) {
    for (const platform::XmlElement kernings : fontXml.children("kernings")) {
        for (const platform::XmlElement kerning : kernings.children("kerning")) {
            BitmapChar* second = getChar(intAttribute(kerning, "second"));
            // A pair is stored on its second glyph, keyed by the first, because layout looks
            // kerning up on the glyph being placed using the previous character. Pairs whose
            // second glyph is absent are dropped.
            if (second) second->addKerning(intAttribute(kerning, "first"), numberAttribute(kerning, "amount") / scale);
        }
    }
}

BitmapChar* BitmapFont::getChar(std::int32_t charID) const noexcept {
    const auto entry = mChars.find(charID);
    return entry == mChars.end() ? nullptr : entry->second.get();
}

void BitmapFont::addChar(std::int32_t charID, std::shared_ptr<BitmapChar> bitmapChar) {
    mChars.insert_or_assign(charID, std::move(bitmapChar));
}

std::vector<std::int32_t>& BitmapFont::getCharIDs(std::vector<std::int32_t>& result) const {
    // Appends without clearing result, so IDs already in it stay in front.
    for (const auto& entry : mChars) result.push_back(entry.first);
    return result;
}

std::vector<std::int32_t> BitmapFont::getCharIDs() const {
    std::vector<std::int32_t> result;
    getCharIDs(result);
    return result;
}

bool BitmapFont::hasChars(std::string_view text) const {
    for (std::size_t index = 0; index < text.size();) {
        // Malformed bytes decode to U+FFFD, which then needs a glyph of its own to pass.
        const auto charID = static_cast<std::int32_t>(decodeUtf8(text, index));
        if (!isWhiteSpace(charID) && !isLineBreak(charID) && !getChar(charID)) return false;
    }
    return true;
}

const std::string& BitmapFont::smoothing() const noexcept { return mHelperImage->smoothing(); }

void BitmapFont::setSmoothing(std::string_view value) { mHelperImage->setSmoothing(value); }

std::shared_ptr<Sprite> BitmapFont::createSprite(double width, double height, std::string_view text, double fontSize,
                                                 std::uint32_t color, std::string_view hAlign,
                                                 std::string_view vAlign, bool autoScale, bool kerning,
                                                 std::optional<double> lineHeight) {
    // The guard is built before arrangeChars lends anything, so every location and array goes back
    // to the pools when the call returns or throws.
    const PoolRecharge recharge;
    const CharLocation::Vector& locations = arrangeChars(width, height, text, fontSize, hAlign, vAlign, autoScale,
                                                         kerning, lineHeight.value_or(mLineHeight));
    auto sprite = std::make_shared<Sprite>();
    for (const CharLocation* location : locations) {
        // Each glyph gets a new image, so the sprite keeps no pooled location after return.
        std::shared_ptr<Image> image = location->bitmapChar->createImage();
        image->setX(location->x);
        image->setY(location->y);
        image->setScaleY(location->scale);
        image->setScaleX(location->scale);
        image->setColor(color);
        sprite->addChild(std::move(image));
    }
    return sprite;
}

void BitmapFont::fillQuadBatch(QuadBatch& quadBatch, double width, double height, std::string_view text,
                               double fontSize, std::uint32_t color, std::string_view hAlign, std::string_view vAlign,
                               bool autoScale, bool kerning, std::optional<double> lineHeight) {
    const PoolRecharge recharge;
    const CharLocation::Vector& locations = arrangeChars(width, height, text, fontSize, hAlign, vAlign, autoScale,
                                                         kerning, lineHeight.value_or(mLineHeight));
    // The colour is set once; every glyph then goes through the same helper, re-pointed at its
    // texture and resized before each addImage.
    mHelperImage->setColor(color);
    for (const CharLocation* location : locations) {
        mHelperImage->setTexture(location->bitmapChar->texture());
        mHelperImage->readjustSize();
        mHelperImage->setX(location->x);
        mHelperImage->setY(location->y);
        mHelperImage->setScaleY(location->scale);
        mHelperImage->setScaleX(location->scale);
        quadBatch.addImage(*mHelperImage, 1.0, nullptr);
    }
}

const CharLocation::Vector& BitmapFont::arrangeChars(double width, double height, std::string_view text,
                                                     double fontSize, std::string_view hAlign,
                                                     std::string_view vAlign, bool autoScale, bool kerning,
                                                     double lineHeight) {
    // Empty text returns an empty pooled array without decoding or touching sLines.
    if (text.empty()) return CharLocation::vectorFromPool();
    // A negative size is a multiple of the native size: -1 gives mSize, -2 twice it.
    if (fontSize < 0) fontSize = -fontSize * mSize;
    const std::vector<char32_t>& codes = decodeText(text);
    const auto numChars = static_cast<std::ptrdiff_t>(codes.size());

    LayoutPass pass;
    while (!pass.finished) {
        sLines.clear();
        // Layout runs in native points: with fontSize 28, mSize 14 and width 100, the scale is 2
        // and the container is 50 wide.
        pass.scale = fontSize / mSize;
        pass.containerWidth = width / pass.scale;
        pass.containerHeight = height / pass.scale;
        pass.lineFitted = lineHeight <= pass.containerHeight;
        if (pass.lineFitted) {
            std::ptrdiff_t lastWhiteSpace = -1;
            std::int32_t lastCharID = -1;
            double currentX = 0.0;
            pass.currentY = 0.0;
            // Each line gets its own pooled array, and sLines collects pointers to them.
            CharLocation::Vector* currentLine = &CharLocation::vectorFromPool();

            for (std::ptrdiff_t i = 0; i < numChars; ++i) {
                bool lineFull = false;
                const auto charID = static_cast<std::int32_t>(codes[static_cast<std::size_t>(i)]);
                const BitmapChar* bitmapChar = getChar(charID);

                if (isLineBreak(charID)) {
                    lineFull = true;
                } else if (!bitmapChar) {
                    platform::trace("[Vovuvuzo] Missing character: " + std::to_string(charID));
                } else {
                    if (isWhiteSpace(charID)) lastWhiteSpace = i;
                    // At the start of a line lastCharID is -1, so kerning applies only between
                    // characters on the same line.
                    if (kerning) currentX += bitmapChar->getKerning(lastCharID);

                    CharLocation& location = CharLocation::instanceFromPool(bitmapChar);
                    location.x = currentX + bitmapChar->xOffset();
                    location.y = pass.currentY + bitmapChar->yOffset();
                    currentLine->push_back(&location);
                    currentX += bitmapChar->xAdvance();
                    lastCharID = charID;

                    // Overflow compares the glyph's right edge, its x plus texture width, with the
                    // container width.
                    if (location.x + bitmapChar->width() > pass.containerWidth) {
                        // With autoScale a word that does not fit makes the whole pass fail.
                        if (autoScale && lastWhiteSpace == -1) break;
                        // Otherwise the line breaks at the last white space, or before this
                        // character; what was removed is laid out again on the next line.
                        const std::ptrdiff_t numCharsToRemove = lastWhiteSpace == -1 ? 1 : i - lastWhiteSpace;
                        // Characters without a glyph were never added to the line, so the count to
                        // remove can exceed its size; at most the whole line is cut.
                        const auto removable = std::min<std::size_t>(static_cast<std::size_t>(numCharsToRemove),
                                                                     currentLine->size());
                        currentLine->resize(currentLine->size() - removable);
                        // A lone character wider than the box leaves the line empty, and the pass
                        // stops unfinished, since a new line would overflow the same way.
                        if (currentLine->empty()) break;
                        // For "ab cd" with 'd' overflowing at i = 4 and the space at 2: 'c' and
                        // 'd' are cut and i becomes 2. The line is closed without its space, and
                        // the loop resumes at 'c'.
                        i -= numCharsToRemove;
                        lineFull = true;
                    }
                }

                // The last character ends the pass even when it is a line break, so a trailing
                // break adds no empty line.
                if (i == numChars - 1) {
                    sLines.push_back(currentLine);
                    pass.finished = true;
                } else if (lineFull) {
                    sLines.push_back(currentLine);
                    // The white space at which the line broke is not kept.
                    if (lastWhiteSpace == i && !currentLine->empty()) currentLine->pop_back();
                    // With lineHeight 10 and containerHeight 25, a second line starts at y 10;
                    // after it, 10 + 20 > 25 stops the pass unfinished, keeping two lines.
                    if (pass.currentY + 2 * lineHeight > pass.containerHeight) break;
                    currentLine = &CharLocation::vectorFromPool();
                    currentX = 0.0;
                    pass.currentY += lineHeight;
                    lastWhiteSpace = -1;
                    lastCharID = -1;
                }
            }
        }

        // Without autoScale, or at sizes of 3 or less, the last pass is kept with whatever lines
        // it managed to place.
        if (autoScale && !pass.finished && fontSize > MIN_AUTO_SCALE_SIZE) {
            // height * mSize / lineHeight is the largest font size at which one line fits, since
            // lineFitted requires lineHeight <= height * mSize / fontSize.
            fontSize = nextAutoScaleSize(fontSize, pass.lineFitted, height * mSize / lineHeight);
        } else {
            pass.finished = true;
        }
    }
    // currentY + lineHeight is the bottom of the last line begun, in native points.
    return placeLines(pass.scale, pass.containerWidth, pass.containerHeight, pass.currentY + lineHeight, hAlign,
                      vAlign);
}

const CharLocation::Vector& BitmapFont::placeLines(double scale, double containerWidth, double containerHeight,
                                                   double bottom, std::string_view hAlign,
                                                   std::string_view vAlign) const {
    CharLocation::Vector& finalLocations = CharLocation::vectorFromPool();
    // The vertical free space is the container height left below that bottom.
    const double yOffset = alignOffset(containerHeight - bottom, vAlign, VAlign::BOTTOM, VAlign::CENTER);
    for (CharLocation::Vector* line : sLines) {
        if (line->empty()) continue;
        const CharLocation& last = *line->back();
        // Removing the last glyph's xOffset and adding its xAdvance gives the pen position after
        // it, so the line width counts its advance rather than its image.
        const double right = last.x - last.bitmapChar->xOffset() + last.bitmapChar->xAdvance();
        const double xOffset = alignOffset(containerWidth - right, hAlign, HAlign::RIGHT, HAlign::CENTER);
        for (CharLocation* location : *line) {
            // Alignment and font offsets are added in native points before scaling: x 5 with an
            // offset of 10 at scale 2 gives 30.
            location->x = scale * (location->x + xOffset + mOffsetX);
            location->y = scale * (location->y + yOffset + mOffsetY);
            location->scale = scale;
            // Empty glyphs such as the space are placed but not drawn.
            if (location->bitmapChar->width() > 0 && location->bitmapChar->height() > 0) {
                finalLocations.push_back(location);
            }
        }
    }
    return finalLocations;
}

}  // namespace vovuvuzo
