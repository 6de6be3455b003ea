#pragma once

namespace platform {

// The size of a banner ad of the stand-in ad SDK, in points.
struct GADAdSize {
    // Screens taller than this get the tall smart banner.
    static constexpr double TALL_SCREEN_HEIGHT = 720.0;

    double width = 0.0;
    double height = 0.0;

    // The smart banner for a portrait screen: the screen's width by 50 points, 90 on tall screens
    // (the iPad).
    static GADAdSize smartBannerPortrait();
};

}  // namespace platform
