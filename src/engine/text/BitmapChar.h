#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace vovuvuzo {

class Image;
class Texture;

// One glyph of a bitmap font: its sub-texture of the font texture, where the glyph image sits
// relative to the pen (offsets from the pen position and the line top), how far the pen moves on,
// and the kerning amounts keyed by the character that precedes it. All values in points.
class BitmapChar {
public:
    BitmapChar(std::int32_t id, std::shared_ptr<Texture> texture, double xOffset, double yOffset, double xAdvance);

    // Stores the amount to move this glyph by when it follows the given character.
    void addKerning(std::int32_t charID, double amount);
    // The amount stored for that preceding character, or 0.
    double getKerning(std::int32_t charID) const noexcept;
    // A new image over the glyph texture.
    std::shared_ptr<Image> createImage() const;

    std::int32_t charID() const noexcept { return mCharID; }
    double xOffset() const noexcept { return mXOffset; }
    double yOffset() const noexcept { return mYOffset; }
    double xAdvance() const noexcept { return mXAdvance; }
    const std::shared_ptr<Texture>& texture() const noexcept { return mTexture; }
    double width() const noexcept;
    double height() const noexcept;

private:
    std::shared_ptr<Texture> mTexture;
    std::int32_t mCharID;
    double mXOffset;
    double mYOffset;
    double mXAdvance;
    std::unordered_map<std::int32_t, double> mKernings;
};

}  // namespace vovuvuzo
