/*
 * Turns logical picture names into asset names and fetches their textures. The name takes "_en"
 * outside the Chinese locale when the router lists an English variant for it, then a zero-padded
 * frame index. A hit comes from the router's asset manager; a miss is traced and answered with a
 * coloured placeholder texture. getImage wraps the texture in an image and shifts its pivot by the
 * English placement shift of the name.
 */
#include "toolkit/textures/TextureNaming.h"

#include <charconv>
#include <cmath>

#include "engine/assets/AssetManager.h"
#include "engine/display/Image.h"
#include "engine/textures/Texture.h"
#include "platform/app/Trace.h"
#include "toolkit/textures/TextureRouter.h"
#include "toolkit/utils/TraceText.h"

namespace yolt {

namespace {

constexpr std::string_view ENGLISH_SUFFIX = "_en";
constexpr std::size_t INDEX_DIGITS = 4;
constexpr std::uint32_t MISSING_COLOR = 0xFFFF0000;    // opaque red
constexpr std::uint32_t MISSING_SIZED_COLOR = 0x66FFFFFF;  // white at alpha 102
// Side in points of the placeholder used when no size is given.
constexpr double MISSING_SIZE = 2.0;

std::shared_ptr<vovuvuzo::Texture> placeholder(std::string_view resolvedName, double width, double height) {
    platform::trace(tracetext::joined(
        {"[!][getImage] can`t find texture ! name is", resolvedName, "fixed by check TexturePacker"}));
    // A single given size is not enough: either NaN gives the 2 x 2 red texture.
    if (std::isnan(width) || std::isnan(height)) {
        return vovuvuzo::Texture::fromColor(MISSING_SIZE, MISSING_SIZE, MISSING_COLOR, false, -1.0, "bgra");
    }
    return vovuvuzo::Texture::fromColor(width, height, MISSING_SIZED_COLOR, false, -1.0, "bgra");
}

}  // namespace

void resolveTextureName(std::string_view name, int index, std::string& result) {
    result.assign(name);
    if (!TextureRouter::isCN() && TextureRouter::hasEnglishVariant(name)) result.append(ENGLISH_SUFFIX);
    // -1 means no frame number.
    if (index == -1) return;
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, index);
    const std::string_view text(digits, static_cast<std::size_t>(end - digits));
    // Zeros go in front of the whole text, a minus sign included, as the index is written first.
    if (text.size() < INDEX_DIGITS) result.append(INDEX_DIGITS - text.size(), '0');
    result.append(text);
}

std::shared_ptr<vovuvuzo::Texture> getTexture(std::string_view name, int index, double width, double height) {
    const std::shared_ptr<vovuvuzo::AssetManager>& assets = TextureRouter::assets();
    // The name is built in storage kept from call to call, so a hit allocates nothing.
    static std::string resolved;
    resolveTextureName(name, index, resolved);
    if (std::shared_ptr<vovuvuzo::Texture> texture = assets->getTexture(resolved)) return texture;
    return placeholder(resolved, width, height);
}

std::shared_ptr<vovuvuzo::Image> getImage(std::string_view name, int index, double width, double height) {
    auto image = std::make_shared<vovuvuzo::Image>(getTexture(name, index, width, height));
    image->setPivotX(0.0);
    // Reset to (0, 0) first; "GameEndPanel_rate_play_label" then gets pivot (-9, 0) and is drawn 9
    // points to the right.
    image->setPivotY(0.0);
    if (!TextureRouter::isCN()) {
        if (const TextureRouter::PlacementShift* shift = TextureRouter::englishPlacementShift(name)) {
            image->setPivotX(image->pivotX() - shift->dX);
            image->setPivotY(image->pivotY() - shift->dY);
        }
    }
    return image;
}

}  // namespace yolt
