/*
 * Chooses a format decoder from the leading signature bytes and provides the helpers those
 * decoders share. These are the single error they all throw, a process-wide pixel limit kept in an
 * atomic, and a size check followed by an unfilled bitmap allocation made before any pixel is
 * written.
 */
#include "platform/media/ImageDecoder.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "platform/media/GifDecoder.h"
#include "platform/media/JpegDecoder.h"
#include "platform/media/PngDecoder.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

// Relaxed ordering is enough because the limit is set before decoding starts; worker threads only
// read it.
std::atomic<std::int64_t> gPixelLimit{BitmapData::MAX_PIXELS};

bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> signature) noexcept {
    // Input shorter than a signature never matches, so empty bytes come out Unknown.
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

ImageDecoder::ImageType ImageDecoder::detect(std::span<const std::uint8_t> bytes) noexcept {
    static constexpr std::array<std::uint8_t, 8> PNG = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr std::array<std::uint8_t, 3> JPEG = {0xFF, 0xD8, 0xFF};
    static constexpr std::array<std::uint8_t, 6> GIF87 = {'G', 'I', 'F', '8', '7', 'a'};
    static constexpr std::array<std::uint8_t, 6> GIF89 = {'G', 'I', 'F', '8', '9', 'a'};
    if (startsWith(bytes, PNG)) return ImageType::Png;
    if (startsWith(bytes, JPEG)) return ImageType::Jpeg;
    if (startsWith(bytes, GIF87) || startsWith(bytes, GIF89)) return ImageType::Gif;
    return ImageType::Unknown;
}

std::shared_ptr<BitmapData> ImageDecoder::decode(std::span<const std::uint8_t> bytes) {
    switch (detect(bytes)) {
        case ImageType::Png:
            return PngDecoder::decode(bytes);
        case ImageType::Jpeg:
            return JpegDecoder::decode(bytes);
        case ImageType::Gif:
            return GifDecoder::decode(bytes);
        case ImageType::Unknown:
            break;
    }
    refuse();
}

void ImageDecoder::refuse() {
    throw Error("Error #2124: Loaded file is an unknown type.", UNKNOWN_TYPE_ID);
}

std::int64_t ImageDecoder::pixelLimit() noexcept { return gPixelLimit.load(std::memory_order_relaxed); }

void ImageDecoder::setPixelLimit(std::int64_t pixels) noexcept {
    // Out-of-range values are pulled in: 0 or a negative count becomes 1, and anything above
    // MAX_PIXELS becomes MAX_PIXELS.
    gPixelLimit.store(std::clamp<std::int64_t>(pixels, 1, BitmapData::MAX_PIXELS), std::memory_order_relaxed);
}

void ImageDecoder::requireBitmapSize(std::uint64_t width, std::uint64_t height) {
    const auto limit = static_cast<std::uint64_t>(pixelLimit());
    // Each side is checked against the limit before the product, so the product is at most 2^48
    // and cannot overflow. For example, 5000 by 4000 is 20,000,000, which is above 16,777,216, so
    // it is refused.
    if (width == 0 || height == 0 || width > limit || height > limit || width * height > limit) refuse();
}

std::shared_ptr<BitmapData> ImageDecoder::newBitmap(std::uint64_t width, std::uint64_t height, bool transparent) {
    requireBitmapSize(width, height);
    // Both sides are within the limit, so the int casts keep their values; Unfilled skips a fill
    // the decoder would overwrite.
    return std::make_shared<BitmapData>(BitmapData::Unfilled{}, static_cast<int>(width), static_cast<int>(height),
                                        transparent);
}

}  // namespace platform
