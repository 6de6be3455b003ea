#include "platform/stage/Letterbox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Letterbox;

// The 750 x 1334 screen in windows of several sizes: scaled to fit with its aspect kept, centred,
// and the pointer mapped through the same fit.
TEST(Letterbox, TheScreenFitsTheWindowCentred) {
    const struct {
        int windowWidth;
        int windowHeight;
        int x;
        int y;
        int width;
        int height;
    } cases[] = {
        {500, 700, 53, 0, 394, 700},
        {1200, 800, 375, 0, 450, 800},
        {750, 1334, 0, 0, 750, 1334},
        {32767, 32767, 7172, 0, 18422, 32767},
        {4000, 1334, 1625, 0, 750, 1334},
    };
    for (const auto& each : cases) {
        const std::string name = std::to_string(each.windowWidth) + " x " + std::to_string(each.windowHeight);
        const Letterbox view(750, 1334, each.windowWidth, each.windowHeight);
        EXPECT_EQ(view.x(), each.x) << name;
        EXPECT_EQ(view.y(), each.y) << name;
        EXPECT_EQ(view.width(), each.width) << name;
        EXPECT_EQ(view.height(), each.height) << name;
        EXPECT_EQ(view.windowWidth(), each.windowWidth) << name;
        EXPECT_NEAR(view.toScreen(view.x() + view.width() / 2.0, view.y() + view.height() / 2.0).x, 375.0, 1.0)
            << name << ": the pointer maps through the same fit";
    }
}

}  // namespace
