#include "platform/media/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/util/Error.h"
#include "support/PictureFiles.h"

namespace {

using platform::BitmapData;
using platform::ImageDecoder;

TEST(ImageDecoderTest, PngKeepsTransparencyAsPremultipliedPixels) {
    BitmapData picture(2, 2, true, 0);
    picture.setPixel32(0, 0, 0xFFFF0000);
    picture.setPixel32(1, 0, 0x80FF0000);
    picture.setPixel32(0, 1, 0x4000FF00);
    const std::vector<std::uint8_t> png = testsupport::encodePng(picture);
    ASSERT_EQ(ImageDecoder::detect(png), ImageDecoder::ImageType::Png);

    const auto decoded = ImageDecoder::decode(png);
    ASSERT_EQ(decoded->width(), 2);
    ASSERT_EQ(decoded->height(), 2);
    EXPECT_TRUE(decoded->transparent());
    EXPECT_EQ(decoded->pixels()[0], 0xFFFF0000u);
    EXPECT_EQ(decoded->pixels()[1], 0x80800000u) << "half-transparent red is stored premultiplied";
    EXPECT_EQ(decoded->pixels()[2], 0x40004000u);
    EXPECT_EQ(decoded->pixels()[3], 0u);
}

TEST(ImageDecoderTest, JpegIsOpaqueAndGifHonoursItsTransparentColour) {
    BitmapData grey(8, 8, false, 0xFF808080);
    const auto jpeg = ImageDecoder::decode(testsupport::encodeJpeg(grey));
    EXPECT_FALSE(jpeg->transparent());
    const std::uint32_t pixel = jpeg->pixels()[27];
    EXPECT_EQ(pixel >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 0x80, 3) << "JPEG keeps the colour within its loss";

    const auto gif = ImageDecoder::decode(testsupport::redAndTransparentGif());
    ASSERT_EQ(gif->width(), 2);
    EXPECT_TRUE(gif->transparent());
    EXPECT_EQ(gif->pixels()[0], 0xFFFF0000u);
    EXPECT_EQ(gif->pixels()[1] >> 24, 0u) << "the transparent colour becomes alpha 0";
}

TEST(ImageDecoderTest, RefusesOtherAndDamagedBytesWithError2124) {
    std::vector<std::uint8_t> damagedPng = testsupport::encodePng(BitmapData(4, 4, true, 0xFF00FF00));
    damagedPng.resize(20);
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {'B', 'M', 0, 0},
        {0x89, 'P', 'N'},
        damagedPng,
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(testing::Message() << "case " << index);
        try {
            ImageDecoder::decode(cases[index]);
            ADD_FAILURE() << "decoded bytes that are no picture";
        } catch (const platform::Error& error) {
            EXPECT_EQ(error.errorID(), 2124);
            EXPECT_STREQ(error.what(), "Error #2124: Loaded file is an unknown type.");
        }
    }
}

}  // namespace
