/*
 * Tests BitmapData's drawing operations. fillRect rounds fractional rectangles to whole pixels and
 * clips them to the bitmap. copyPixels replaces target pixels rather than blending, and still
 * works when source and target overlap. draw scales with smoothing and blends source-over.
 * Expected values read from pixels() are premultiplied ARGB, while getPixel32 gives straight
 * colour. near compares channel by channel to allow for the rounding in smoothed and blended
 * results.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/geom/Matrix.h"
#include "platform/media/BitmapData.h"

namespace {

using platform::BitmapData;
using platform::Matrix;
using platform::Point;
using platform::Rectangle;

// Whether every channel of two ARGB values differs by at most `tolerance`.
bool near(std::uint32_t actual, std::uint32_t expected, int tolerance = 1) {
    // Steps through the four 8-bit channels, blue at shift 0 up to alpha at 24. The difference is
    // signed, so a channel above or below the expectation counts the same.
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference = static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF);
        if (difference > tolerance || difference < -tolerance) return false;
    }
    return true;
}

TEST(BitmapDataDrawingTest, FillRectRoundsAndClipsToTheBitmap) {
    BitmapData bitmap(4, 3, true, 0);
    // The fill is stored premultiplied, so half-alpha red reads back from pixels() as 0x80800000;
    // every pixel outside the clipped area keeps the fill value 0.
    bitmap.fillRect(Rectangle(2.4, -1.0, 5.0, 2.6), 0x80FF0000);  // columns 2..3, rows 0..1
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const bool inside = x >= 2 && y <= 1;
            EXPECT_EQ(bitmap.pixels()[static_cast<std::size_t>(y * 4 + x)], inside ? 0x80800000u : 0u);
        }
    }
    // A zero width gives no pixels even though the height is 3.
    bitmap.fillRect(Rectangle(0.0, 0.0, 0.0, 3.0), 0xFFFFFFFF);
    EXPECT_EQ(bitmap.getPixel32(0, 0), 0u) << "an empty rectangle fills nothing";
}

TEST(BitmapDataDrawingTest, CopyPixelsReplacesClipsAndHandlesOverlap) {
    BitmapData source(3, 1, true, 0);
    source.setPixel32(0, 0, 0xFF0000FF);
    source.setPixel32(1, 0, 0x80FF0000);
    source.setPixel32(2, 0, 0x00000000);
    BitmapData target(3, 2, true, 0xFF00FF00);
    // Copying to (1, 1) puts source pixels 0 and 1 at columns 1 and 2 of row 1. Source pixel 2
    // would land at column 3, which is outside the width of 3, so it is clipped.
    target.copyPixels(source, Rectangle(0, 0, 3, 1), Point(1, 1));
    EXPECT_EQ(target.getPixel32(0, 1), 0xFF00FF00u) << "left of the copy unchanged";
    EXPECT_EQ(target.getPixel32(1, 1), 0xFF0000FFu);
    // Index 5 is (2, 1) in a 3-wide bitmap, where source pixel 1 lands; its premultiplied value
    // replaces the green outright.
    EXPECT_EQ(target.pixels()[5], 0x80800000u) << "half-transparent source replaces, not blends";
    EXPECT_EQ(target.getPixel32(1, 0), 0xFF00FF00u) << "row above unchanged";

    BitmapData opaque(2, 1, false, 0);
    // The source pixel is half-alpha red. The opaque target shows its straight colour with alpha
    // forced to 0xFF.
    opaque.copyPixels(source, Rectangle(1, 0, 1, 1), Point(0, 0));
    EXPECT_EQ(opaque.getPixel32(0, 0), 0xFFFF0000u) << "an opaque target keeps the colour and drops the alpha";

    BitmapData strip(4, 1, true, 0);
    for (int x = 0; x < 4; ++x) strip.setPixel32(x, 0, 0xFF000000u | static_cast<std::uint32_t>(x + 1));
    // Shifts pixels 0..2 of the same bitmap right by one. A plain left-to-right copy would spread
    // pixel 1 across columns 1..3 and leave index 3 at 0xFF000001.
    strip.copyPixels(strip, Rectangle(0, 0, 3, 1), Point(1, 0));
    EXPECT_EQ(strip.pixels()[1], 0xFF000001u);
    EXPECT_EQ(strip.pixels()[3], 0xFF000003u) << "an overlapping copy reads the source before overwriting it";
}

TEST(BitmapDataDrawingTest, DrawScalesWithSmoothingAndBlendsOver) {
    BitmapData source(4, 4, true, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) source.setPixel32(x, y, (x + y) % 2 == 0 ? 0xFFFFFFFF : 0xFF000000);
    }
    BitmapData half(2, 2, true, 0);
    Matrix scale;
    scale.scale(0.5, 0.5);
    // Each target pixel covers a 2 x 2 block of the checkerboard: two white pixels and two black.
    // Smoothing averages them to about 0x80 per channel.
    half.draw(source, scale, true);
    EXPECT_TRUE(near(half.pixels()[0], 0xFF808080, 2)) << "a checkerboard halved with smoothing averages to grey";

    BitmapData canvas(1, 1, true, 0xFF0000FF);
    BitmapData halfRed(1, 1, true, 0x80FF0000);
    // Half red over opaque blue gives red 0xFF * 0.5 ≈ 0x80 and blue 0xFF * (1 - 0.5) ≈ 0x7F, with
    // alpha staying full.
    canvas.draw(halfRed);
    EXPECT_TRUE(near(canvas.pixels()[0], 0xFF80007F, 1)) << "source-over of half red on blue";
}

}  // namespace
