/*
 * Builds texture options and normalises the scale setter: a value of 0 or below falls back to the
 * current engine's content scale factor, or to 1 without an engine.
 */
#include "engine/textures/TextureOptions.h"

#include "engine/core/Vovuvuzo.h"

namespace vovuvuzo {

TextureOptions::TextureOptions(double scale, bool mipMapping, std::string format, bool repeat)
    : mScale(scale), mFormat(std::move(format)), mMipMapping(mipMapping), mRepeat(repeat) {}

void TextureOptions::setScale(double value) noexcept {
    if (value > 0.0) {
        mScale = value;
    } else {
        const Vovuvuzo* const engine = Vovuvuzo::current();
        mScale = engine ? engine->contentScaleFactor() : 1.0;
    }
}

}  // namespace vovuvuzo
