/*
 * Keeps the picture setup in static state: one asset manager, the locale flag and a cached
 * "texture_router" document. init stores the manager and the flag; setAssets also drops the cached
 * document so the next lookup fetches it from the new manager. The name tables are constant and
 * searched linearly.
 */
#include "toolkit/textures/TextureRouter.h"

#include <algorithm>
#include <utility>

#include "engine/assets/AssetManager.h"
#include "platform/util/Error.h"

namespace yolt {

namespace {

constexpr std::string_view ROUTER_DOCUMENT = "texture_router";

struct ShiftEntry {
    std::string_view name;
    TextureRouter::PlacementShift shift;
};

// EN_IMG_NAME_INFO: the English variants drawn at another place than the Chinese pictures.
constexpr std::array<ShiftEntry, 1> EN_IMG_NAME_INFO{{{"GameEndPanel_rate_play_label", {9.0, 0.0}}}};

}  // namespace

void TextureRouter::init(std::shared_ptr<vovuvuzo::AssetManager> assets, bool isCN) {
    setAssets(std::move(assets));
    sIsCN = isCN;
}

const std::shared_ptr<vovuvuzo::AssetManager>& TextureRouter::assets() {
    if (!sAssets) throw platform::Error("[TextureRouter] do first: TextureRouter.init(*,*)", 0);
    return sAssets;
}

void TextureRouter::setAssets(std::shared_ptr<vovuvuzo::AssetManager> value) {
    sAssets = std::move(value);
    // The cached document came from the previous manager, so it is dropped.
    sTextureRouter.reset();
}

bool TextureRouter::hasEnglishVariant(std::string_view name) noexcept {
    return std::find(EN_IMG_NAME.begin(), EN_IMG_NAME.end(), name) != EN_IMG_NAME.end();
}

const TextureRouter::PlacementShift* TextureRouter::englishPlacementShift(std::string_view name) noexcept {
    for (const ShiftEntry& entry : EN_IMG_NAME_INFO) {
        if (entry.name == name) return &entry.shift;
    }
    return nullptr;
}

platform::XmlElement TextureRouter::getTextureInfo(std::string_view name) {
    const std::shared_ptr<vovuvuzo::AssetManager>& manager = assets();
    if (!sTextureRouter) sTextureRouter = manager->getXml(ROUTER_DOCUMENT);
    // A manager without the document gives no element, and the fetch is tried again on the next
    // call.
    if (!sTextureRouter) return {};
    // Every "textures" group is searched in document order, and the first name that matches wins.
    for (const platform::XmlElement textures : sTextureRouter->root().children("textures")) {
        for (const platform::XmlElement texture : textures.children("texture")) {
            if (texture.attribute("name") == name) return texture;
        }
    }
    return {};
}

}  // namespace yolt
