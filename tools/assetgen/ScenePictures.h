#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assetgen/Picture.h"

namespace assetgen {

// The full-screen pictures: the play and title backgrounds (501 x 667 points, wide enough for the
// iPad stage; phones show their middle 375 points) and the two launch pictures compiled into the
// game (phone 750 x 1334 pixels, iPad 1536 x 2048 pixels) with the game's name in both languages.
class ScenePictures {
public:
    struct LaunchPictures {
        std::vector<std::uint8_t> phonePng;
        std::vector<std::uint8_t> ipadPng;
    };

    ScenePictures() = delete;

    static void drawBackgrounds(std::vector<Picture>& pictures);
    static LaunchPictures drawLaunchPictures(const std::string& chineseName, const std::string& englishName);
};

}  // namespace assetgen
