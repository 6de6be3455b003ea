/*
 * Round-trips bitmaps through PNG encoding and the image decoder, both in memory and through a
 * file in application storage. Each result is compared by size, transparency flag and every pixel.
 * A transparent and an opaque bitmap are both checked, since the transparency flag must survive
 * the encoding.
 */
#include "platform/media/PngEncoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/fs/File.h"
#include "platform/media/BitmapData.h"
#include "platform/media/ImageDecoder.h"
#include "support/TemporaryStorage.h"

namespace {

using platform::BitmapData;
using platform::PngEncoder;

// Every straight pixel of the two bitmaps, with their sizes and transparency.
void expectSamePicture(const BitmapData& actual, const BitmapData& expected) {
    // ASSERT stops the helper at a size mismatch, so the pixel loop never reads outside the
    // smaller bitmap.
    ASSERT_EQ(actual.width(), expected.width());
    ASSERT_EQ(actual.height(), expected.height());
    EXPECT_EQ(actual.transparent(), expected.transparent());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            EXPECT_EQ(actual.getPixel32(x, y), expected.getPixel32(x, y)) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST(PngEncoderTest, DecodingGivesTheBitmapBackWithItsTransparency) {
    BitmapData transparent(3, 2, true, 0);
    transparent.setPixel32(0, 0, 0xFFFF0000);
    transparent.setPixel32(1, 0, 0x80336699);
    transparent.setPixel32(2, 1, 0x01FFFFFF);
    BitmapData opaque(2, 3, false, 0xFF102030);
    opaque.setPixel32(1, 2, 0xFFFFFFFF);
    // SCOPED_TRACE names which bitmap a failure came from, because both go through the same
    // comparison.
    for (const BitmapData* bitmap : {&transparent, &opaque}) {
        SCOPED_TRACE(bitmap->transparent() ? "transparent" : "opaque");
        expectSamePicture(*platform::ImageDecoder::decode(PngEncoder::encode(*bitmap)), *bitmap);
    }
}

TEST(PngEncoderTest, WritesThePictureToAFile) {
    const testsupport::TemporaryStorage storage;
    const BitmapData bitmap(4, 4, true, 0x80FF8000);
    const platform::File file = platform::File::applicationStorageDirectory().resolvePath("shot.png");
    // The file is read back with readBytes and then decoded, so writing is covered as well as
    // encoding.
    PngEncoder::writeFile(bitmap, file);
    expectSamePicture(*platform::ImageDecoder::decode(file.readBytes()), bitmap);
}

}  // namespace
