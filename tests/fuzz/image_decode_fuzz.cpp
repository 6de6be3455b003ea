// Feeds arbitrary bytes as a PNG, JPEG or GIF picture. Whatever the input, decoding must not crash
// nor claim more memory than the largest bitmap needs, must refuse with its unknown-type error
// alone, and a picture it decodes must be a bitmap within the size limit (lowered here, so that
// every run stays quick under the sanitizers).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "FuzzCheck.h"
#include "platform/media/BitmapData.h"
#include "platform/media/ImageDecoder.h"
#include "platform/util/Error.h"

using fuzzsupport::check;

namespace {

// Pictures of up to about a million pixels: larger ones are refused as too large, which takes the
// same paths, while a bitmap of the full limit would cost the sanitizers most of every run to fill
// and free.
constexpr std::int64_t PIXEL_LIMIT = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool limited = (platform::ImageDecoder::setPixelLimit(PIXEL_LIMIT), true);
    static_cast<void>(limited);
    std::shared_ptr<platform::BitmapData> bitmap;
    try {
        bitmap = platform::ImageDecoder::decode(std::span<const std::uint8_t>(data, size));
    } catch (const platform::Error& error) {
        check(error.errorID() == platform::ImageDecoder::UNKNOWN_TYPE_ID, "refused with another error");
        return 0;
    }
    check(bitmap != nullptr, "no bitmap and no error");
    const std::int64_t pixels = static_cast<std::int64_t>(bitmap->width()) * bitmap->height();
    check(bitmap->width() >= 1 && bitmap->height() >= 1, "an empty bitmap");
    check(pixels <= platform::ImageDecoder::pixelLimit(), "a bitmap beyond the size limit");
    check(bitmap->pixels().size() == static_cast<std::size_t>(pixels), "pixels missing from the bitmap");
    return 0;
}
