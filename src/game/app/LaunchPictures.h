#pragma once

#include <cstdint>
#include <span>

#include "engine/textures/EmbeddedAsset.h"

namespace game {

// The two launch pictures compiled into the game, shown while it starts: one for phones
// (750 x 1334 pixels) and one for the iPad (1536 x 2048 pixels). Each instance decodes the
// picture anew.
class LaunchPictures {
public:
    LaunchPictures() = delete;

    static vovuvuzo::EmbeddedAsset iphone();
    static vovuvuzo::EmbeddedAsset ipad();
    // The encoded picture that ipad() or iphone() decodes.
    static std::span<const std::uint8_t> encoded(bool ipad);
};

}  // namespace game
