/*
 * Builds assets whose factories capture only the span, not a copy of the bytes. Each instantiate
 * therefore decodes a new bitmap or copies new bytes from the same compiled-in memory.
 */
#include "engine/textures/EmbeddedAsset.h"

#include <utility>

#include "platform/display/Bitmap.h"
#include "platform/media/ImageDecoder.h"

namespace vovuvuzo {

EmbeddedAsset::EmbeddedAsset(std::string className, Factory factory)
    : mClassName(std::move(className)), mFactory(std::move(factory)) {}

EmbeddedAsset EmbeddedAsset::picture(std::string className, std::span<const std::uint8_t> encodedPicture) {
    // The span is captured by value, which copies the view but not the bytes it points to.
    return EmbeddedAsset(std::move(className), [encodedPicture]() -> Instance {
        return std::make_shared<platform::Bitmap>(platform::ImageDecoder::decode(encodedPicture));
    });
}

EmbeddedAsset EmbeddedAsset::bytes(std::string className, std::span<const std::uint8_t> data) {
    return EmbeddedAsset(std::move(className), [data]() -> Instance {
        return std::make_shared<platform::Bytes>(data.begin(), data.end());
    });
}

}  // namespace vovuvuzo
