#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "platform/util/XmlDocument.h"

namespace vovuvuzo {
class AssetManager;
}  // namespace vovuvuzo

namespace yolt {

// Where the toolkit and the game fetch their pictures: the one asset manager, the locale flag that
// decides whether some pictures have English variants, and the "texture_router" document. Set up
// once at start-up by `init`, before any screen is built; `getTexture` and `getImage` resolve
// names through it.
class TextureRouter {
public:
    // How far an English picture is drawn right of and below the place of the Chinese one.
    struct PlacementShift {
        double dX;
        double dY;
    };

    // The logical names that have an English variant "<name>_en".
    static constexpr std::array<std::string_view, 15> EN_IMG_NAME{
        "BtnRate_Name",
        "GameEnd_HistoryBest",
        "GameEnd_Title",
        "GameEnd_TodayBest",
        "SplashPanel_Title",
        "word_checkPoint",
        "GameEndPanel_rate_play_name",
        "GameEndPanel_rate_play_label",
        "GameEndPanel_rate_play_num_label",
        "RatePlayTitle_label",
        "word_waiting",
        "word_paused",
        "word_paused_hint",
        "LeaderboardPanel_Title",
        "LeaderboardPanel_Empty",
    };

    TextureRouter() = delete;

    static void init(std::shared_ptr<vovuvuzo::AssetManager> assets, bool isCN);
    // The asset manager; raises platform::Error "[TextureRouter] do first: TextureRouter.init(*,*)"
    // (id 0) before one was stored.
    static const std::shared_ptr<vovuvuzo::AssetManager>& assets();
    static void setAssets(std::shared_ptr<vovuvuzo::AssetManager> value);
    // Chinese locale: no English variants. True until init says otherwise.
    static bool isCN() noexcept { return sIsCN; }

    static bool hasEnglishVariant(std::string_view name) noexcept;
    // The shift of the English variant of the logical name, or null when it has none.
    static const PlacementShift* englishPlacementShift(std::string_view name) noexcept;
    // The first "texture" element under a "textures" element of the "texture_router" document
    // whose "name" attribute is the logical name; a null element when there is none. The document
    // is fetched from the asset manager on first use and kept.
    static platform::XmlElement getTextureInfo(std::string_view name);

private:
    static inline bool sIsCN = true;
    static inline std::shared_ptr<vovuvuzo::AssetManager> sAssets;
    static inline std::shared_ptr<platform::XmlDocument> sTextureRouter;
};

}  // namespace yolt
