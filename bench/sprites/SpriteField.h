#pragma once

#include <cstdint>
#include <vector>

namespace sprites {

// The moving sprites of the side-by-side scene: 10,000 squares of 32 pixels on a 750 x 1334 target,
// placed and set moving by a seeded linear congruential generator, each stepping by its velocity
// every frame and bouncing off the edges so that it stays whole on the target. All in 32-bit floats,
// in the order and with the operations of the other programs of the comparison, so that every
// program draws the same squares at the same places.
class SpriteField {
public:
    static constexpr int COUNT = 10000;
    static constexpr int SIZE = 32;
    static constexpr int TARGET_WIDTH = 750;
    static constexpr int TARGET_HEIGHT = 1334;

    struct Sprite {
        float x, y, vx, vy;
    };

    SpriteField();

    // Moves every sprite one frame on.
    void step() noexcept;
    const std::vector<Sprite>& sprites() const noexcept { return mSprites; }

    // The sprites' 32 x 32 picture as premultiplied RGBA bytes, rows from the top: a disc shaded
    // from light at the top left to dark at the bottom right (so that a mirrored draw shows), opaque
    // to radius 12.5 and fading to transparent at 15.5.
    static std::vector<std::uint8_t> picture();

private:
    std::vector<Sprite> mSprites;
};

}  // namespace sprites
