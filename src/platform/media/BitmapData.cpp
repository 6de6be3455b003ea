/*
 * Holds a bitmap as premultiplied ARGB words in row-major order and implements its pixel
 * operations. Colors go in and come out as straight ARGB: stored premultiplies them for a
 * transparent bitmap or forces alpha to 0xFF for an opaque one, and getPixel32 unmultiplies them.
 * fillRect and copyPixels round their rectangles to whole pixels with pixelSpan and clip them to
 * the bitmaps. draw lays Cairo image surfaces over both pixel arrays and lets Cairo transform and
 * filter. The accessors and drawing operations call requireValid first, so after dispose they
 * throw ArgumentError.
 */
#include "platform/media/BitmapData.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/util/Error.h"

namespace platform {

namespace {

constexpr int INVALID_BITMAP_ID = 2015;

[[noreturn]] void throwInvalid() {
    throw ArgumentError("Invalid BitmapData.", INVALID_BITMAP_ID);
}

std::uint32_t channel(std::uint32_t argb, int shift) noexcept {
    return (argb >> shift) & 0xFF;
}

// Whole-pixel edges of a span [start, start + length), rounded and clipped to 0..limit.
struct PixelSpan {
    int begin = 0;
    int end = 0;
};

// Each edge rounds half up: start 1.5 with length 2 gives begin 2 and end 4, so pixels 2 and 3.
// Non-finite input or a non-positive length gives an empty span.
PixelSpan pixelSpan(double start, double length, int limit) noexcept {
    if (!std::isfinite(start) || !std::isfinite(length) || length <= 0.0) return {};
    const double first = std::clamp(std::floor(start + 0.5), 0.0, static_cast<double>(limit));
    const double last = std::clamp(std::floor(start + length + 0.5), 0.0, static_cast<double>(limit));
    return {static_cast<int>(first), static_cast<int>(last)};
}

int roundedOffset(double value) noexcept {
    if (!std::isfinite(value)) return 0;
    // Clamped to int's range before the cast, because casting an out-of-range double to int is
    // undefined.
    return static_cast<int>(std::clamp(std::floor(value + 0.5), -2147483648.0, 2147483647.0));
}

using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;

// Cairo reads and writes the same premultiplied ARGB layout in native byte order.
CairoSurfacePtr surfaceOver(const std::uint32_t* pixels, int width, int height) {
    // The surface wraps the pixels without copying them, with a stride of width × 4 bytes. The
    // const_cast is needed because Cairo takes a mutable pointer.
    return CairoSurfacePtr(cairo_image_surface_create_for_data(
                               reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels)),
                               CAIRO_FORMAT_ARGB32, width, height, width * 4),
                           [](cairo_surface_t* surface) {
                               // Finishing before destroying makes Cairo stop using the borrowed
                               // pixel memory before that memory can be released.
                               cairo_surface_finish(surface);
                               cairo_surface_destroy(surface);
                           });
}

}  // namespace

BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fillColor)
    : BitmapData(Unfilled{}, width, height, transparent) {
    // The fill color goes through stored, so it is premultiplied or made opaque like any other
    // color.
    std::fill(mPixels.begin(), mPixels.end(), stored(fillColor));
}

BitmapData::BitmapData(Unfilled, int width, int height, bool transparent)
    : mWidth(width), mHeight(height), mTransparent(transparent) {
    // Checked in 64 bits so width × height cannot overflow before the comparison with MAX_PIXELS.
    if (width < 1 || height < 1 || static_cast<std::int64_t>(width) * height > MAX_PIXELS) throwInvalid();
    mPixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
    requireValid();
    // A coordinate outside the bitmap reads as 0, and setPixel32 drops the write; neither throws.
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

void BitmapData::fillRect(const Rectangle& rect, std::uint32_t color) {
    requireValid();
    const PixelSpan columns = pixelSpan(rect.x, rect.width, mWidth);
    const PixelSpan rows = pixelSpan(rect.y, rect.height, mHeight);
    const std::uint32_t value = stored(color);
    for (int y = rows.begin; y < rows.end; ++y) {
        const auto row = mPixels.begin() + static_cast<std::ptrdiff_t>(y) * mWidth;
        std::fill(row + columns.begin, row + columns.end, value);
    }
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint) {
    requireValid();
    source.requireValid();
    PixelSpan columns = pixelSpan(sourceRect.x, sourceRect.width, source.mWidth);
    PixelSpan rows = pixelSpan(sourceRect.y, sourceRect.height, source.mHeight);
    // Source column c lands at destination column c + offsetX.
    const std::int64_t offsetX = static_cast<std::int64_t>(roundedOffset(destPoint.x)) - columns.begin;
    const std::int64_t offsetY = static_cast<std::int64_t>(roundedOffset(destPoint.y)) - rows.begin;
    // Shrinks the source span so the destination stays inside the bitmap: a destination x of -3
    // with source columns 0..10 keeps columns 3..10.
    columns.begin = static_cast<int>(std::max<std::int64_t>(columns.begin, -offsetX));
    columns.end = static_cast<int>(std::min<std::int64_t>(columns.end, mWidth - offsetX));
    rows.begin = static_cast<int>(std::max<std::int64_t>(rows.begin, -offsetY));
    rows.end = static_cast<int>(std::min<std::int64_t>(rows.end, mHeight - offsetY));
    if (columns.begin >= columns.end || rows.begin >= rows.end) return;
    // Rows are copied in the direction that leaves an overlapping source intact.
    const bool downwards = &source != this || offsetY <= 0;
    for (int step = 0; step < rows.end - rows.begin; ++step) {
        // Bottom-up order applies only when the same bitmap shifts down, so each row is read
        // before the copy overwrites it.
        const int y = downwards ? rows.begin + step : rows.end - 1 - step;
        const auto from = source.mPixels.begin() + static_cast<std::ptrdiff_t>(y) * source.mWidth;
        auto to = mPixels.begin() + static_cast<std::ptrdiff_t>(y + offsetY) * mWidth + offsetX;
        // Premultiplied words carry over as they are between two transparent bitmaps. Otherwise
        // storedPremultiplied converts each word, unmultiplying it and forcing full alpha for an
        // opaque target.
        if (mTransparent && source.mTransparent) {
            std::copy(from + columns.begin, from + columns.end, to + columns.begin);
        } else {
            std::transform(from + columns.begin, from + columns.end, to + columns.begin,
                           [this](std::uint32_t pixel) { return storedPremultiplied(pixel); });
        }
    }
}

void BitmapData::draw(const BitmapData& source, const Matrix& matrix, bool smoothing) {
    requireValid();
    source.requireValid();
    // Written with a negation so that a NaN determinant also draws nothing, as does a matrix that
    // cannot be inverted.
    if (!(matrix.a * matrix.d - matrix.b * matrix.c != 0.0)) return;
    // Drawing a bitmap into itself reads a copy.
    const decltype(mPixels) ownCopy = &source == this ? mPixels : decltype(mPixels)();
    const std::uint32_t* sourcePixels = &source == this ? ownCopy.data() : source.mPixels.data();
    const CairoSurfacePtr target = surfaceOver(mPixels.data(), mWidth, mHeight);
    const CairoSurfacePtr image = surfaceOver(sourcePixels, source.mWidth, source.mHeight);
    const std::unique_ptr<cairo_t, void (*)(cairo_t*)> cairo(cairo_create(target.get()), cairo_destroy);
    cairo_matrix_t transform;
    cairo_matrix_init(&transform, matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty);
    cairo_set_matrix(cairo.get(), &transform);
    cairo_set_source_surface(cairo.get(), image.get(), 0.0, 0.0);
    cairo_pattern_set_filter(cairo_get_source(cairo.get()), smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // The path is the source's rectangle in its own space, mapped by the matrix, so only the
    // transformed area of the bitmap is painted.
    cairo_rectangle(cairo.get(), 0.0, 0.0, source.mWidth, source.mHeight);
    cairo_fill(cairo.get());
    // Flushing makes Cairo's drawing visible in mPixels before the surfaces are finished.
    cairo_surface_flush(target.get());
}

void BitmapData::dispose() noexcept {
    mDisposed = true;
    // Swapping with an empty vector releases the memory, which clear() would keep.
    decltype(mPixels)().swap(mPixels);
}

std::uint32_t BitmapData::premultiply(std::uint32_t straightArgb) noexcept {
    const std::uint32_t alpha = channel(straightArgb, 24);
    // A fully opaque color is already premultiplied.
    if (alpha == 0xFF) return straightArgb;
    // Rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
    auto scale = [alpha](std::uint32_t value) { return (value * alpha + 127) / 255; };
    return alpha << 24 | scale(channel(straightArgb, 16)) << 16 | scale(channel(straightArgb, 8)) << 8 |
           scale(channel(straightArgb, 0));
}

std::uint32_t BitmapData::unmultiply(std::uint32_t premultipliedArgb) noexcept {
    const std::uint32_t alpha = channel(premultipliedArgb, 24);
    if (alpha == 0xFF) return premultipliedArgb;
    // Zero alpha holds no color, so every channel reads as 0.
    if (alpha == 0) return 0;
    auto scale = [alpha](std::uint32_t value) {
        // Clamped at 255, since a channel above its alpha would otherwise exceed a byte. 100 at
        // alpha 128 gives (25500 + 64) / 128 = 199.
        return std::min<std::uint32_t>(255, (value * 255 + alpha / 2) / alpha);
    };
    return alpha << 24 | scale(channel(premultipliedArgb, 16)) << 16 | scale(channel(premultipliedArgb, 8)) << 8 |
           scale(channel(premultipliedArgb, 0));
}

void BitmapData::requireValid() const {
    if (mDisposed) throwInvalid();
}

std::uint32_t BitmapData::stored(std::uint32_t straightArgb) const noexcept {
    // An opaque bitmap ignores the given alpha and stores the color unpremultiplied with alpha
    // 0xFF.
    return mTransparent ? premultiply(straightArgb) : (straightArgb | 0xFF000000u);
}

std::uint32_t BitmapData::storedPremultiplied(std::uint32_t premultipliedArgb) const noexcept {
    return mTransparent ? premultipliedArgb : (unmultiply(premultipliedArgb) | 0xFF000000u);
}

}  // namespace platform
