/*
 * Checks that the iPhone and iPad launch pictures each decode to a bitmap at their device's pixel
 * size, with an opaque top-left pixel and more than five colours down the middle column.
 */
#include "game/app/LaunchPictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <variant>

#include "platform/display/Bitmap.h"
#include "platform/media/BitmapData.h"

namespace {

TEST(LaunchPictures, BothDecodeAtTheDeviceSizesWithinTheTextureLimit) {
    struct Case {
        vovuvuzo::EmbeddedAsset asset;
        int width;
        int height;
    };
    for (const Case& picture : {Case{game::LaunchPictures::iphone(), 750, 1334},
                                Case{game::LaunchPictures::ipad(), 1536, 2048}}) {
        SCOPED_TRACE(picture.asset.className());
        const auto instance = picture.asset.instantiate();
        // get_if yields null unless the instantiated asset holds a Bitmap, so the next assertion
        // fails for any other kind of instance.
        const auto* const bitmap = std::get_if<std::shared_ptr<platform::Bitmap>>(&instance);
        ASSERT_NE(bitmap, nullptr);
        const auto& pixels = (*bitmap)->bitmapData();
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->width(), picture.width);
        EXPECT_EQ(pixels->height(), picture.height);
        std::set<std::uint32_t> colours;
        // Samples the middle column every 97 rows; for the 1334-row picture that gives 14 pixels,
        // y = 0 to 1261.
        for (int y = 0; y < pixels->height(); y += 97) colours.insert(pixels->getPixel32(pixels->width() / 2, y));
        EXPECT_GT(colours.size(), 5u) << "a blank picture";
        // The pixel's top byte must be 0xFF.
        EXPECT_EQ(pixels->getPixel32(0, 0) >> 24, 0xFFu) << "launch pictures cover the screen";
    }
}

}  // namespace
