#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text/CharLocation.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/VAlign.h"
#include "platform/util/XmlDocument.h"

namespace vovuvuzo {

class BitmapChar;
class Image;
class QuadBatch;
class Sprite;
class Texture;

// Draws text from a glyph texture and a font description in XML ("info" face, size and smooth;
// "common" lineHeight and base; "chars"/"char" glyphs; "kernings"/"kerning" pairs; pixel values
// divided by the texture's scale). The layout fits the text into a box in points: line feeds and
// carriage returns break lines, words wrap at the last space or tab (the breaking space is
// dropped), a word wider than the box breaks between characters, or, with autoScale, the font size
// drops by one point per pass while it is above 3; lines that do not fit the height are dropped.
// Lines are then aligned ("left"/"center"/"right", "top"/"center"/"bottom"; other names act as
// left and top). A negative font size is a multiple of the native size (NATIVE_SIZE = native).
//
// A font made without arguments is the built-in mini font. Fonts are held by std::shared_ptr and
// shared by every text field that uses them; a layout call never changes the font: the line
// height of one call is passed in (the font's own when none is given). Layout uses shared pools
// and one helper image per font; it runs on the main thread only and is not re-entrant.
class BitmapFont {
public:
    static constexpr double NATIVE_SIZE = -1.0;
    static constexpr std::string_view MINI = "mini";
    static constexpr std::int32_t CHAR_SPACE = 32;
    static constexpr std::int32_t CHAR_TAB = 9;
    static constexpr std::int32_t CHAR_NEWLINE = 10;
    static constexpr std::int32_t CHAR_CARRIAGE_RETURN = 13;

    // The built-in mini font, over a texture of its own.
    BitmapFont();
    // Raises platform::ArgumentError "fontXml cannot be null!" for a texture without XML, and
    // "Texture cannot be null" for XML without a texture.
    BitmapFont(std::shared_ptr<Texture> texture, platform::XmlElement fontXml);
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;
    virtual ~BitmapFont();

    // Disposes the font texture.
    virtual void dispose();

    // The glyph of that character, or null.
    BitmapChar* getChar(std::int32_t charID) const noexcept;
    // Stores the glyph, replacing an earlier glyph of that ID.
    void addChar(std::int32_t charID, std::shared_ptr<BitmapChar> bitmapChar);
    // Appends every char ID (in no particular order) and returns the result.
    std::vector<std::int32_t>& getCharIDs(std::vector<std::int32_t>& result) const;
    std::vector<std::int32_t> getCharIDs() const;
    // True when every character of the UTF-8 text is a space, tab, line feed, carriage return or
    // has a glyph.
    bool hasChars(std::string_view text) const;

    // A new sprite with one image per visible glyph of the laid-out text, tinted by the colour.
    // lineHeight is the distance between line tops in the font's native points for this call.
    std::shared_ptr<Sprite> createSprite(double width, double height, std::string_view text,
                                         double fontSize = NATIVE_SIZE, std::uint32_t color = 0xFFFFFF,
                                         std::string_view hAlign = HAlign::CENTER,
                                         std::string_view vAlign = VAlign::CENTER, bool autoScale = true,
                                         bool kerning = true, std::optional<double> lineHeight = std::nullopt);
    // Adds one quad per visible glyph of the laid-out text to the batch. Allocates nothing once the
    // pools have grown to the text's size.
    void fillQuadBatch(QuadBatch& quadBatch, double width, double height, std::string_view text,
                       double fontSize = NATIVE_SIZE, std::uint32_t color = 0xFFFFFF,
                       std::string_view hAlign = HAlign::CENTER, std::string_view vAlign = VAlign::CENTER,
                       bool autoScale = true, bool kerning = true, std::optional<double> lineHeight = std::nullopt);

    const std::string& name() const noexcept { return mName; }
    // The native font size in points.
    double size() const noexcept { return mSize; }
    // The font's own distance from one line's top to the next, in native points.
    double lineHeight() const noexcept { return mLineHeight; }
    void setLineHeight(double value) noexcept { mLineHeight = value; }
    double baseline() const noexcept { return mBaseline; }
    void setBaseline(double value) noexcept { mBaseline = value; }
    double offsetX() const noexcept { return mOffsetX; }
    void setOffsetX(double value) noexcept { mOffsetX = value; }
    double offsetY() const noexcept { return mOffsetY; }
    void setOffsetY(double value) noexcept { mOffsetY = value; }
    // The smoothing of the glyphs added by fillQuadBatch.
    const std::string& smoothing() const noexcept;
    // Raises platform::ArgumentError "Invalid smoothing mode: <value>" for an unknown name.
    void setSmoothing(std::string_view value);
    const std::shared_ptr<Texture>& texture() const noexcept { return mTexture; }

private:
    void parseFontXml(const platform::XmlElement& fontXml);
    void parseChars(const platform::XmlElement& fontXml, double scale, double frameX, double frameY);
    void parseKernings(const platform::XmlElement& fontXml, double scale);
    // The placed glyphs, lent from the CharLocation pools until the next rechargePool.
    const CharLocation::Vector& arrangeChars(double width, double height, std::string_view text, double fontSize,
                                             std::string_view hAlign, std::string_view vAlign, bool autoScale,
                                             bool kerning, double lineHeight);
    // Aligns the lines of the last layout pass and scales them to points; the drawn glyphs only.
    const CharLocation::Vector& placeLines(double scale, double containerWidth, double containerHeight,
                                           double bottom, std::string_view hAlign, std::string_view vAlign) const;

    std::shared_ptr<Texture> mTexture;
    std::unordered_map<std::int32_t, std::shared_ptr<BitmapChar>> mChars;
    std::string mName = "unknown";
    double mSize = 14.0;
    double mLineHeight = 14.0;
    double mBaseline = 14.0;
    double mOffsetX = 0.0;
    double mOffsetY = 0.0;
    std::shared_ptr<Image> mHelperImage;
};

}  // namespace vovuvuzo
