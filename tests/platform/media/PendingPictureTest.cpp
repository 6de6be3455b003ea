/*
 * Checks that a picture built from encoded bytes hands back, when taken, the same pixels as
 * decoding those bytes directly. It also checks that bytes holding no picture raise the decoder's
 * error only at take.
 */
#include "platform/media/PendingPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/media/ImageDecoder.h"
#include "platform/util/Error.h"
#include "support/PictureFiles.h"

namespace {

TEST(PendingPicture, GivesThePixelsTheDecoderGivesAndRaisesItsErrorsWhenTaken) {
    platform::BitmapData drawn(3, 2, true, 0x80FF0000);
    drawn.setPixel32(1, 1, 0xFF00FF00);
    const std::vector<std::uint8_t> png = testsupport::encodePng(drawn);
    const std::vector<std::uint8_t> garbage{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};

    platform::PendingPicture picture(png);
    // Built outside the try block: constructing from bytes that are no picture must not throw, so
    // the error can only come from take.
    platform::PendingPicture broken(garbage);
    const auto taken = picture.take();
    ASSERT_NE(taken, nullptr);
    const auto decoded = platform::ImageDecoder::decode(png);
    EXPECT_EQ(std::vector<std::uint32_t>(taken->pixels().begin(), taken->pixels().end()),
              std::vector<std::uint32_t>(decoded->pixels().begin(), decoded->pixels().end()));
    // If take returns instead of throwing, ADD_FAILURE records it. An exception other than
    // platform::Error is not caught here and fails the test.
    try {
        broken.take();
        ADD_FAILURE() << "bytes of no picture were taken as one";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.errorID(), platform::ImageDecoder::UNKNOWN_TYPE_ID);
    }
}

}  // namespace
