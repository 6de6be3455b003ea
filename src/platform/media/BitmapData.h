#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "platform/media/DefaultInitAllocator.h"

namespace platform {

// A rectangle of 32-bit pixels, as the runtime's bitmap data: stored as premultiplied ARGB
// (0xAARRGGBB with the colour channels already multiplied by alpha), row 0 at the top. An opaque
// bitmap (transparent false) keeps every alpha at 0xFF. The 32-bit accessors take and give
// straight (unmultiplied) ARGB, converting on the way; `pixels()` is the premultiplied store that
// GPU uploads and read-backs use directly.
class BitmapData {
public:
    // The most pixels a bitmap holds.
    static constexpr std::int64_t MAX_PIXELS = 16777216;

    // Throws ArgumentError "Invalid BitmapData." for a size below 1 or above MAX_PIXELS pixels.
    BitmapData(int width, int height, bool transparent = true, std::uint32_t fillColor = 0xFFFFFFFF);

    // Selects the constructor that leaves the pixels unset, for a writer of every pixel.
    struct Unfilled {};
    // A bitmap whose pixels hold whatever the memory held until written through pixels(): for a
    // picture decoder, which writes every pixel, so that they are not filled twice. Same size
    // limits and errors as above.
    BitmapData(Unfilled, int width, int height, bool transparent);

    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }
    bool transparent() const noexcept { return mTransparent; }

    // Straight ARGB of one pixel; 0 outside the bitmap.
    std::uint32_t getPixel32(int x, int y) const;
    // Sets one pixel from straight ARGB; ignored outside the bitmap.
    void setPixel32(int x, int y, std::uint32_t color);

    // Premultiplied ARGB, width() * height() values, row by row from the top.
    std::span<const std::uint32_t> pixels() const;
    std::span<std::uint32_t> pixels();

    // Sets the pixels of the rectangle (rounded to whole pixels, clipped to the bitmap) to the
    // straight ARGB colour.
    void fillRect(const Rectangle& rect, std::uint32_t color);
    // Copies the source's rectangle to destPoint, replacing what is there (no blending); the area
    // is rounded to whole pixels and clipped to both bitmaps. Source and target may be the same.
    void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint);
    // Draws the source over this bitmap (source-over), mapped by the matrix; with smoothing the
    // source is filtered (area-averaged when reduced), else sampled by nearest pixel.
    void draw(const BitmapData& source, const Matrix& matrix = Matrix(), bool smoothing = false);

    // Frees the pixels; every later use throws ArgumentError "Invalid BitmapData.".
    void dispose() noexcept;
    bool isDisposed() const noexcept { return mDisposed; }

    static std::uint32_t premultiply(std::uint32_t straightArgb) noexcept;
    static std::uint32_t unmultiply(std::uint32_t premultipliedArgb) noexcept;

private:
    void requireValid() const;
    std::uint32_t stored(std::uint32_t straightArgb) const noexcept;
    // A premultiplied pixel as this bitmap keeps it (opaque bitmaps drop the alpha).
    std::uint32_t storedPremultiplied(std::uint32_t premultipliedArgb) const noexcept;

    int mWidth;
    int mHeight;
    bool mTransparent;
    bool mDisposed = false;
    std::vector<std::uint32_t, DefaultInitAllocator<std::uint32_t>> mPixels;
};

}  // namespace platform
