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

// Real encoders write about ten scans; a few dozen is already lavish.
constexpr int MAX_PROGRESSIVE_SCANS = 64;

bool isProgressiveFrame(std::uint8_t marker) noexcept {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

bool isRestart(std::uint8_t marker) noexcept { return marker >= 0xD0 && marker <= 0xD7; }

// The offset of the next marker's code byte at or after `at`, skipping stray bytes, fill bytes and
// stuffed zeros as the decoder does; the size when there is none.
std::size_t nextMarker(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    while (at + 1 < bytes.size()) {
        if (bytes[at] != 0xFF) {
            ++at;
            continue;
        }
        std::size_t code = at + 1;
        while (code < bytes.size() && bytes[code] == 0xFF) ++code;
        if (code < bytes.size() && bytes[code] != 0x00) return code;
        at = code + 1;
    }
    return bytes.size();
}

// The offset where the entropy-coded data starting at `at` ends: the first byte of the marker after
// it (stuffed zeros and restart markers are part of the data), or the size when the data runs on
// to the end.
std::size_t endOfScanData(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    while (at < bytes.size()) {
        if (bytes[at] != 0xFF) {
            ++at;
            continue;
        }
        std::size_t code = at + 1;
        while (code < bytes.size() && bytes[code] == 0xFF) ++code;
        if (code == bytes.size()) return bytes.size();
        if (bytes[code] != 0x00 && !isRestart(bytes[code])) return at;
        at = code + 1;
    }
    return bytes.size();
}

// Whether a progressive picture has scans no encoder writes: one without data before the next
// marker, or more than MAX_PROGRESSIVE_SCANS of them. Each scan costs a pass over the whole
// declared picture, so a small file of such scans would cost seconds and show nothing. A scan that
// runs to the end of the file is a truncated picture, decoded as far as it goes.
bool hasBogusScans(std::span<const std::uint8_t> bytes) noexcept {
    bool progressive = false;
    int scans = 0;
    std::size_t at = 2;  // after the start of image
    for (std::size_t code = nextMarker(bytes, at); code + 2 < bytes.size(); code = nextMarker(bytes, at)) {
        const std::uint8_t marker = bytes[code];
        at = code + 1;
        if (marker == 0xD9) return false;  // end of image
        if (isRestart(marker) || marker == 0x01 || marker == 0xD8) continue;  // markers without a segment
        const std::size_t length = bigEndian16(bytes, at);
        if (length < 2) return false;  // a damaged segment, which the decoder refuses by itself
        progressive = progressive || isProgressiveFrame(marker);
        at += length;
        if (marker != 0xDA) continue;  // not a start of scan
        if (!progressive) return false;
        if (++scans > MAX_PROGRESSIVE_SCANS) return true;
        const std::size_t dataEnd = endOfScanData(bytes, at);
        if (dataEnd == at && dataEnd < bytes.size()) return true;
        at = dataEnd;
    }
    return false;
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
    if (width < 1 || height < 1 || hasBogusScans(bytes)) ImageDecoder::refuse();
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
