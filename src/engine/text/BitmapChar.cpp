/*
 * Implements a glyph. The constructor takes over the shared sub-texture, kerning pairs live in a
 * map keyed by the preceding character, and the glyph's size is read from its texture on every
 * call.
 */
#include "engine/text/BitmapChar.h"

#include <utility>

#include "engine/display/Image.h"
#include "engine/textures/Texture.h"

namespace vovuvuzo {

BitmapChar::BitmapChar(std::int32_t id, std::shared_ptr<Texture> texture, double xOffset, double yOffset,
                       double xAdvance)
    : mTexture(std::move(texture)), mCharID(id), mXOffset(xOffset), mYOffset(yOffset), mXAdvance(xAdvance) {}

// A second amount for the same preceding character replaces the first.
void BitmapChar::addKerning(std::int32_t charID, double amount) { mKernings.insert_or_assign(charID, amount); }

double BitmapChar::getKerning(std::int32_t charID) const noexcept {
    const auto entry = mKernings.find(charID);
    return entry == mKernings.end() ? 0.0 : entry->second;
}

std::shared_ptr<Image> BitmapChar::createImage() const { return std::make_shared<Image>(mTexture); }

double BitmapChar::width() const noexcept { return mTexture->width(); }

double BitmapChar::height() const noexcept { return mTexture->height(); }

}  // namespace vovuvuzo
