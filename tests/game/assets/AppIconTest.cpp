// The application's icon as the generator draws it for the desktop's icon theme and the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "game/assets/AssetPackTestSupport.h"
#include "platform/media/BitmapData.h"
#include "platform/media/PngDecoder.h"
#include "platform/stage/WindowIdentity.h"
#include "support/AssetPack.h"

namespace {

// Each share is a fraction of all the icon's pixels, transparent corners included.
struct IconColours {
    double bird = 0.0;    // share of the pixels in the bird's yellows
    double meadow = 0.0;  // share of the pixels in the meadow's greens
};

// Counts the opaque pixels whose colour falls in each range, then divides by the full pixel count.
IconColours coloursOf(const platform::BitmapData& icon) {
    int bird = 0;
    int meadow = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const std::uint32_t argb = icon.getPixel32(x, y);
            const int red = static_cast<int>((argb >> 16) & 0xFF);
            const int green = static_cast<int>((argb >> 8) & 0xFF);
            const int blue = static_cast<int>(argb & 0xFF);
            // Pixels with alpha below 0xF0, such as the rounded corners and their soft edges, are
            // not counted as any colour.
            if ((argb >> 24) < 0xF0) continue;
            // For example, (230, 200, 60) counts as bird; it fails the meadow test because 200 is
            // not above 230 + 20.
            if (red > 200 && green > 170 && blue < 180) ++bird;
            if (green > red + 20 && green > blue + 10) ++meadow;
        }
    }
    // For a 16-pixel icon, 30 bird pixels give 30 / 256 ≈ 0.117, just over the 0.1 the test
    // requires.
    const double pixels = icon.width() * icon.height();
    return {bird / pixels, meadow / pixels};
}

TEST(AppIcon, EveryThemeSizeShowsTheYellowBirdOnTheGreenMeadowInARoundedTile) {
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE("icon of " + std::to_string(size) + " pixels");
        const auto bytes =
            packtest::readFile(std::filesystem::path(testsupport::iconDirectory()) / (std::to_string(size) + ".png"));
        ASSERT_FALSE(bytes.empty());
        const std::shared_ptr<platform::BitmapData> icon = platform::PngDecoder::decode(bytes);
        ASSERT_EQ(icon->width(), size);
        ASSERT_EQ(icon->height(), size);
        // A corner pixel below half alpha shows the tile's corners are cut away.
        EXPECT_LT(icon->getPixel32(0, 0) >> 24, 0x80u) << "the tile's corners are round";
        EXPECT_EQ(icon->getPixel32(size / 2, size / 2) >> 24, 0xFFu) << "the tile is opaque";
        const IconColours colours = coloursOf(*icon);
        EXPECT_GT(colours.bird, 0.1) << "the bird fills much of the icon";
        EXPECT_GT(colours.meadow, 0.08) << "the bird stands on the meadow";
    }
}

TEST(AppIcon, TheWindowsIconOfEachSizeIsTheThemesPictureOfThatSize) {
    // Each size the window asks for must have exactly the same bytes as the theme's PNG of that
    // size.
    for (const int size : platform::WindowIdentity::ICON_SIZES) {
        const auto windowPicture = packtest::readFile(packtest::packFile(platform::WindowIdentity::iconFile(size)));
        EXPECT_FALSE(windowPicture.empty()) << size;
        EXPECT_TRUE(windowPicture ==
                    packtest::readFile(std::filesystem::path(testsupport::iconDirectory()) / (std::to_string(size) + ".png")))
            << "the window's icon of " << size << " pixels";
    }
}

}  // namespace
