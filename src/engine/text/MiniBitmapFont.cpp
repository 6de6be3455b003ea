/*
 * Builds the built-in mini font from data compiled into the program. The embedded 32-bit words are
 * split into bytes and inflated with zlib into a sheet of four bytes per pixel. The sheet is
 * copied pixel by pixel into a BitmapData, which becomes the font texture, and the texture's root
 * decodes the sheet again when restored. The XML description is parsed once and shared.
 */
#include "engine/text/MiniBitmapFont.h"

#include <zlib.h>

#include <array>

#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "platform/media/BitmapData.h"
#include "platform/util/Error.h"

namespace vovuvuzo {

namespace {

#include "engine/text/MiniBitmapFont.inc"

// Four bytes per pixel, the exact size the inflated stream must produce.
constexpr std::size_t SHEET_BYTES = static_cast<std::size_t>(MiniBitmapFont::BITMAP_WIDTH) *
                                    MiniBitmapFont::BITMAP_HEIGHT * 4;

// The stored words as the bytes of the zlib stream, most significant byte first.
std::vector<std::uint8_t> streamBytes() {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(MiniBitmapFont::BITMAP_DATA.size() * 4);
    for (const std::uint32_t word : MiniBitmapFont::BITMAP_DATA) {
        // A word 0x12345678 yields 0x12, 0x34, 0x56, 0x78, in that order.
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
    return bytes;
}

}  // namespace

const std::span<const std::uint32_t> MiniBitmapFont::BITMAP_DATA(SHEET_WORDS);
const std::string_view MiniBitmapFont::XML_DATA = FONT_XML;

std::vector<std::uint8_t> MiniBitmapFont::inflateSheet() {
    std::vector<std::uint8_t> input = streamBytes();
    std::vector<std::uint8_t> sheet(SHEET_BYTES);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw platform::Error("Mini font: cannot start inflating");
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = sheet.data();
    stream.avail_out = static_cast<uInt>(sheet.size());
    // One call with Z_FINISH is enough because the output buffer already holds room for the whole
    // sheet.
    const int status = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    // The stream is released before the status check, so a throw leaves none of its state
    // allocated.
    inflateEnd(&stream);
    // The stream must end exactly at the sheet's size; the padding after its end is ignored.
    if (status != Z_STREAM_END || produced != SHEET_BYTES) throw platform::Error("Mini font: damaged glyph sheet");
    return sheet;
}

std::shared_ptr<platform::BitmapData> MiniBitmapFont::getBitmapData() {
    const std::vector<std::uint8_t> sheet = inflateSheet();
    auto bitmap = std::make_shared<platform::BitmapData>(BITMAP_WIDTH, BITMAP_HEIGHT, true, 0xFFFFFFFF);
    for (int y = 0; y < BITMAP_HEIGHT; ++y) {
        for (int x = 0; x < BITMAP_WIDTH; ++x) {
            const std::size_t offset = (static_cast<std::size_t>(y) * BITMAP_WIDTH + x) * 4;
            // The four bytes of a pixel are packed into one word, the first byte highest.
            const std::uint32_t argb = static_cast<std::uint32_t>(sheet[offset]) << 24 |
                                       static_cast<std::uint32_t>(sheet[offset + 1]) << 16 |
                                       static_cast<std::uint32_t>(sheet[offset + 2]) << 8 | sheet[offset + 3];
            bitmap->setPixel32(x, y, argb);
        }
    }
    return bitmap;
}

std::shared_ptr<Texture> MiniBitmapFont::texture() {
    const std::shared_ptr<platform::BitmapData> bitmap = getBitmapData();
    std::shared_ptr<Texture> texture = Texture::fromBitmapData(bitmap, false, false, 1.0, "bgra", false);
    bitmap->dispose();
    ConcreteTexture& root = *texture->root();
    // Decodes the sheet again on a restore instead of keeping its pixels.
    root.setOnRestore([&root] {
        const std::shared_ptr<platform::BitmapData> restored = getBitmapData();
        root.uploadBitmapData(*restored);
        restored->dispose();
    });
    return texture;
}

platform::XmlElement MiniBitmapFont::xml() {
    // Parsed only on the first call; later calls return the root of the same document.
    static const platform::XmlDocument document = platform::XmlDocument::parse(XML_DATA);
    return document.root();
}

}  // namespace vovuvuzo
