#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/util/XmlDocument.h"

namespace platform {
class BitmapData;
}  // namespace platform

namespace vovuvuzo {

class Texture;

// The tiny pixel font built into the program, so text can be drawn without any font asset: a
// 128 x 64 glyph sheet (white glyphs on transparent black, 5 x 5 pixel capitals and digits) kept
// as a zlib stream of big-endian 32-bit words, and its font description ("mini", size 8, line
// height 8, base line 7; the characters 32-126, 161-255 and the euro sign).
class MiniBitmapFont {
public:
    static constexpr int BITMAP_WIDTH = 128;
    static constexpr int BITMAP_HEIGHT = 64;
    // The compressed sheet: each word is 4 bytes of the zlib stream, most significant first.
    static const std::span<const std::uint32_t> BITMAP_DATA;
    // The font description in bitmap-font XML.
    static const std::string_view XML_DATA;

    MiniBitmapFont() = delete;

    // A new texture of the sheet on every call (the caller owns it). After a lost GPU context it
    // decodes the sheet again, so no pixels are kept.
    static std::shared_ptr<Texture> texture();
    // The root element of the font description, parsed once.
    static platform::XmlElement xml();
    // The inflated sheet: BITMAP_WIDTH * BITMAP_HEIGHT pixels of 4 bytes each (alpha, red, green,
    // blue), row by row from the top. Raises platform::Error when the stored stream is damaged.
    static std::vector<std::uint8_t> inflateSheet();

private:
    static std::shared_ptr<platform::BitmapData> getBitmapData();
};

}  // namespace vovuvuzo
