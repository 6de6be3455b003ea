#include "platform/media/BitmapData.h"

#include <algorithm>

#include "platform/util/Error.h"

namespace platform {

namespace {

constexpr std::int64_t MAX_PIXELS = 16777216;
constexpr int INVALID_BITMAP_ID = 2015;

[[noreturn]] void throwInvalid() {
    throw ArgumentError("Invalid BitmapData.", INVALID_BITMAP_ID);
}

std::uint32_t channel(std::uint32_t argb, int shift) noexcept {
    return (argb >> shift) & 0xFF;
}

}  // namespace

BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fillColor)
    : mWidth(width), mHeight(height), mTransparent(transparent) {
    if (width < 1 || height < 1 || static_cast<std::int64_t>(width) * height > MAX_PIXELS) throwInvalid();
    mPixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), stored(fillColor));
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
    requireValid();
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return 0;
    return unmultiply(
        mPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x)]);
}

void BitmapData::setPixel32(int x, int y, std::uint32_t color) {
    requireValid();
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    mPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + static_cast<std::size_t>(x)] =
        stored(color);
}

std::span<const std::uint32_t> BitmapData::pixels() const {
    requireValid();
    return mPixels;
}

std::span<std::uint32_t> BitmapData::pixels() {
    requireValid();
    return mPixels;
}

void BitmapData::dispose() noexcept {
    mDisposed = true;
    std::vector<std::uint32_t>().swap(mPixels);
}

std::uint32_t BitmapData::premultiply(std::uint32_t straightArgb) noexcept {
    const std::uint32_t alpha = channel(straightArgb, 24);
    if (alpha == 0xFF) return straightArgb;
    auto scale = [alpha](std::uint32_t value) { return (value * alpha + 127) / 255; };
    return alpha << 24 | scale(channel(straightArgb, 16)) << 16 | scale(channel(straightArgb, 8)) << 8 |
           scale(channel(straightArgb, 0));
}

std::uint32_t BitmapData::unmultiply(std::uint32_t premultipliedArgb) noexcept {
    const std::uint32_t alpha = channel(premultipliedArgb, 24);
    if (alpha == 0xFF) return premultipliedArgb;
    if (alpha == 0) return 0;
    auto scale = [alpha](std::uint32_t value) {
        return std::min<std::uint32_t>(255, (value * 255 + alpha / 2) / alpha);
    };
    return alpha << 24 | scale(channel(premultipliedArgb, 16)) << 16 | scale(channel(premultipliedArgb, 8)) << 8 |
           scale(channel(premultipliedArgb, 0));
}

void BitmapData::requireValid() const {
    if (mDisposed) throwInvalid();
}

std::uint32_t BitmapData::stored(std::uint32_t straightArgb) const noexcept {
    return mTransparent ? premultiply(straightArgb) : (straightArgb | 0xFF000000u);
}

}  // namespace platform
