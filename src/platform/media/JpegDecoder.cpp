#include "platform/media/JpegDecoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <bit>

#include "platform/media/ImageDecoder.h"

namespace platform {

namespace {

static_assert(std::endian::native == std::endian::little, "B, G, R, A bytes are read as 0xAARRGGBB words");

using HandlePtr = std::unique_ptr<void, int (*)(tjhandle)>;

// Stops at progressive pictures of an absurd number of scans, which would take minutes to decode.
constexpr int DECODE_FLAGS = TJFLAG_LIMITSCANS;

std::uint32_t bigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    return static_cast<std::uint32_t>(bytes[at] << 8 | bytes[at + 1]);
}

// Whether an APP14 segment of Adobe's comes before the first scan: Adobe tools write CMYK inverted
// (0 is full ink) and mark it so.
bool hasAdobeSegment(std::span<const std::uint8_t> bytes) noexcept {
    static constexpr std::array<std::uint8_t, 5> ADOBE = {'A', 'd', 'o', 'b', 'e'};
    constexpr std::size_t ADOBE_SEGMENT_LENGTH = 14;  // length field, "Adobe", version, flags, transform
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && bytes[at] == 0xFF) {
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // a fill byte before the marker
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return false;  // start of scan, end of image
        const std::size_t length = bigEndian16(bytes, at + 2);
        if (marker == 0xEE && length >= ADOBE_SEGMENT_LENGTH && at + 4 + ADOBE.size() <= bytes.size() &&
            std::equal(ADOBE.begin(), ADOBE.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4)) {
            return true;
        }
        at += 2 + length;
    }
    return false;
}

// C, M, Y, K bytes to opaque 0xAARRGGBB words in place: each colour is its ink taken from white,
// darkened by the black ink.
void cmykToBitmapPixels(std::span<std::uint32_t> pixels, bool inverted) noexcept {
    const std::uint32_t flip = inverted ? 0u : 0xFFFFFFFFu;
    auto lit = [](std::uint32_t colour, std::uint32_t key) { return (colour * key + 127) / 255; };
    for (std::uint32_t& pixel : pixels) {
        const std::uint32_t light = pixel ^ flip;  // bytes C, M, Y, K as the light each lets through
        const std::uint32_t key = light >> 24;
        pixel = 0xFF000000u | lit(light & 0xFF, key) << 16 | lit(light >> 8 & 0xFF, key) << 8 |
                lit(light >> 16 & 0xFF, key);
    }
}

}  // namespace

std::shared_ptr<BitmapData> JpegDecoder::decode(std::span<const std::uint8_t> bytes) {
    const HandlePtr decompressor(tjInitDecompress(), tjDestroy);
    if (!decompressor) ImageDecoder::refuse();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = -1;
    // The size stands in the frame header. TurboJPEG also fails a header whose chroma sampling it
    // has no name for, after reading the size; such pictures still decode.
    tjDecompressHeader3(decompressor.get(), bytes.data(), bytes.size(), &width, &height, &subsampling, &colourspace);
    if (width < 1 || height < 1) ImageDecoder::refuse();
    std::shared_ptr<BitmapData> bitmap = ImageDecoder::newBitmap(static_cast<std::uint64_t>(width),
                                                                static_cast<std::uint64_t>(height), false);
    const bool cmyk = colourspace == TJCS_CMYK || colourspace == TJCS_YCCK;
    const std::span<std::uint32_t> pixels = bitmap->pixels();
    // A damaged scan is a warning: the picture is kept with what could be read, as before.
    if (tjDecompress2(decompressor.get(), bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(pixels.data()),
                      width, width * 4, height, cmyk ? TJPF_CMYK : TJPF_BGRA, DECODE_FLAGS) != 0 &&
        tjGetErrorCode(decompressor.get()) != TJERR_WARNING) {
        ImageDecoder::refuse();
    }
    if (cmyk) cmykToBitmapPixels(pixels, hasAdobeSegment(bytes));
    return bitmap;
}

}  // namespace platform
