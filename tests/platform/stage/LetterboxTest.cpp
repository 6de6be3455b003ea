#include "platform/stage/Letterbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Letterbox;

// The 750 x 1334 screen in windows of several sizes, with and without a largest area: below the
// area the fit is the window's own; above it the screen keeps the area's size, centred in the window.
TEST(Letterbox, TheScreenFitsTheWindowButNeverExceedsTheLargestArea) {
    const struct {
        int windowWidth;
        int windowHeight;
        int largestWidth;
        int largestHeight;
        int x;
        int y;
        int width;
        int height;
    } cases[] = {
        {500, 700, 3200, 5600, 53, 0, 394, 700},
        {1200, 800, 3200, 5600, 375, 0, 450, 800},
        {750, 1334, 750, 1334, 0, 0, 750, 1334},
        {32767, 32767, 3200, 5600, 14809, 13583, 3148, 5600},
        {4000, 1334, 1500, 1334, 1625, 0, 750, 1334},
    };
    for (const auto& each : cases) {
        const std::string name = std::to_string(each.windowWidth) + " x " + std::to_string(each.windowHeight);
        const Letterbox capped(750, 1334, each.windowWidth, each.windowHeight, each.largestWidth, each.largestHeight);
        EXPECT_EQ(capped.x(), each.x) << name;
        EXPECT_EQ(capped.y(), each.y) << name;
        EXPECT_EQ(capped.width(), each.width) << name;
        EXPECT_EQ(capped.height(), each.height) << name;
        EXPECT_EQ(capped.windowWidth(), each.windowWidth) << name;
        EXPECT_NEAR(capped.toScreen(capped.x() + capped.width() / 2.0, capped.y() + capped.height() / 2.0).x, 375.0,
                    1.0)
            << name << ": the pointer maps through the same fit";
        if (each.windowWidth <= each.largestWidth && each.windowHeight <= each.largestHeight) {
            const Letterbox uncapped(750, 1334, each.windowWidth, each.windowHeight);
            EXPECT_EQ(capped.scale(), uncapped.scale()) << name << ": below the largest area the fit is unchanged";
            EXPECT_EQ(capped.x(), uncapped.x()) << name;
            EXPECT_EQ(capped.y(), uncapped.y()) << name;
        }
    }
}

}  // namespace
