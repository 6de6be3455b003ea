/*
 * Generates the sprites' starting state from a fixed-seed generator and advances it one frame per
 * step; the picture is built separately from that state. The constructor draws four values per
 * sprite, in the order x, y, vx, vy, so changing that order or the seed moves every sprite.
 */
#include "sprites/SpriteField.h"

#include <algorithm>
#include <cmath>

namespace sprites {

namespace {

constexpr std::uint32_t SEED = 12345u;

// Numerical Recipes' generator; a float in [0, 1) from the top 24 bits of each state.
class Generator {
public:
    float unit() noexcept {
        mState = mState * 1664525u + 1013904223u;
        // The top 24 bits times 2^-24 are exact in float, so the largest result is 1 - 2^-24,
        // never 1.
        return static_cast<float>(mState >> 8) * (1.0f / 16777216.0f);
    }

private:
    std::uint32_t mState = SEED;
};

// Reflects a coordinate that left 0..limit back inside and turns its velocity round.
void bounce(float& position, float& velocity, float limit) noexcept {
    if (position < 0.0f) {
        position = -position;
        velocity = -velocity;
    } else if (position > limit) {
        // Example with limit 718: position 720 becomes 716 and velocity 3 becomes -3. One
        // reflection is enough while a step stays smaller than the limit.
        position = 2.0f * limit - position;
        velocity = -velocity;
    }
}

}  // namespace

SpriteField::SpriteField() : mSprites(COUNT) {
    Generator generator;
    for (Sprite& sprite : mSprites) {
        sprite.x = generator.unit() * static_cast<float>(TARGET_WIDTH - SIZE);
        sprite.y = generator.unit() * static_cast<float>(TARGET_HEIGHT - SIZE);
        sprite.vx = (generator.unit() * 2.0f - 1.0f) * 4.0f;
        sprite.vy = (generator.unit() * 2.0f - 1.0f) * 4.0f;
    }
}

void SpriteField::step() noexcept {
    // 750 - 32 = 718 is the largest left edge that keeps a 32-pixel sprite wholly on the target.
    constexpr float maxX = static_cast<float>(TARGET_WIDTH - SIZE);
    constexpr float maxY = static_cast<float>(TARGET_HEIGHT - SIZE);
    for (Sprite& sprite : mSprites) {
        sprite.x += sprite.vx;
        sprite.y += sprite.vy;
        bounce(sprite.x, sprite.vx, maxX);
        bounce(sprite.y, sprite.vy, maxY);
    }
}

std::vector<std::uint8_t> SpriteField::picture() {
    constexpr int side = SIZE;
    constexpr float centre = side * 0.5f;
    constexpr float radius = 14.0f;
    constexpr float soft = 3.0f;
    constexpr float light[3] = {255.0f, 230.0f, 140.0f};
    constexpr float dark[3] = {200.0f, 90.0f, 20.0f};
    std::vector<std::uint8_t> rgba(side * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            // Alpha falls linearly over 3 pixels: a distance of 12.5 from the centre gives 1, and
            // 15.5 gives 0.
            const float alpha = std::clamp((radius - std::hypot(px - centre, py - centre)) / soft + 0.5f, 0.0f, 1.0f);
            const float shade = std::clamp(std::hypot(px - 10.0f, py - 10.0f) / 24.0f, 0.0f, 1.0f);
            std::uint8_t* const pixel = &rgba[static_cast<std::size_t>((y * side + x) * 4)];
            for (int channel = 0; channel < 3; ++channel) {
                const float straight = light[channel] + (dark[channel] - light[channel]) * shade;
                // The colour is premultiplied: pixel (16, 16) has shade hypot(6.5, 6.5) / 24 ≈
                // 0.383, so red is 255 - 55 × 0.383 ≈ 234, times alpha 1.
                pixel[channel] = static_cast<std::uint8_t>(std::lround(straight * alpha));
            }
            pixel[3] = static_cast<std::uint8_t>(std::lround(255.0f * alpha));
        }
    }
    return rgba;
}

}  // namespace sprites
