/*
 * Tests that BitmapData stores pixels premultiplied by alpha while setPixel32 and getPixel32 take
 * and give straight ARGB. It also checks that opaque bitmaps force full alpha, that coordinates
 * outside the bitmap are ignored, and that bad sizes or use after dispose throw ArgumentError.
 */
#include "platform/media/BitmapData.h"

#include <gtest/gtest.h>

#include "platform/util/Error.h"

namespace {

using platform::BitmapData;

TEST(BitmapDataTest, StoresPremultipliedAndReadsStraight) {
    BitmapData bitmap(2, 2, true, 0x00000000);
    struct Case {
        std::uint32_t written;
        std::uint32_t stored;
        std::uint32_t read;
    };
    // In the last case each colour channel is scaled by 0x40 / 0xFF: 0x20 becomes 0x08, 0x40
    // becomes 0x10 and 0x60 becomes 0x18. Reading scales back up and here gives the written value
    // exactly.
    const Case cases[] = {
        {0xFF336699, 0xFF336699, 0xFF336699},  // opaque: unchanged
        {0x80FF0000, 0x80800000, 0x80FF0000},  // half red
        {0x00FFFFFF, 0x00000000, 0x00000000},  // fully transparent keeps no colour
        {0x40204060, 0x40081018, 0x40204060},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.written);
        bitmap.setPixel32(1, 0, each.written);
        EXPECT_EQ(bitmap.pixels()[1], each.stored);
        EXPECT_EQ(bitmap.getPixel32(1, 0), each.read);
    }
}

TEST(BitmapDataTest, OpaqueBitmapsKeepFullAlphaAndOutsideIsIgnored) {
    // The constructor's fill has alpha 0, but an opaque bitmap reads it back with alpha 0xFF.
    BitmapData bitmap(3, 1, false, 0x00123456);
    EXPECT_EQ(bitmap.getPixel32(0, 0), 0xFF123456u);
    bitmap.setPixel32(2, 0, 0x10ABCDEF);
    EXPECT_EQ(bitmap.getPixel32(2, 0), 0xFFABCDEFu);
    // x = 3 is one past the width of 3, so the write is ignored and the read gives 0.
    bitmap.setPixel32(3, 0, 0xFFFFFFFF);
    EXPECT_EQ(bitmap.getPixel32(3, 0), 0u);
    EXPECT_EQ(bitmap.getPixel32(-1, 0), 0u);
}

TEST(BitmapDataTest, InvalidSizesAndDisposedBitmapsThrow) {
    EXPECT_THROW(BitmapData(0, 4), platform::ArgumentError);
    // Both sides are positive here, yet the size is still refused.
    EXPECT_THROW(BitmapData(8192, 8192), platform::ArgumentError);
    BitmapData bitmap(4, 4);
    bitmap.dispose();
    EXPECT_TRUE(bitmap.isDisposed());
    EXPECT_THROW(bitmap.getPixel32(0, 0), platform::ArgumentError);
    EXPECT_THROW(bitmap.pixels(), platform::ArgumentError);
}

}  // namespace
