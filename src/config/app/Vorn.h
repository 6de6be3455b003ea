#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/app/Constants.h"

namespace platform {
class XmlElement;
}  // namespace platform

namespace config {

// A second holder of identity values and of design sizes in the coordinates of a 750 x 1334
// design. The game reads only isConnectLocal; the identity values stay unset unless init reads
// them from a configuration document.
class Vorn {
public:
    static inline bool isConnectLocal = false;
    static inline bool isShowlog = false;
    static inline bool isTestMode = false;
    static inline bool isIOS = true;
    static inline bool isIPAD = false;
    static constexpr std::string_view _APP_URL = Constants::_APP_URL;
    static inline std::optional<std::string> APP_NAME;
    static inline std::optional<std::string> APP_ID;
    static inline std::optional<std::string> APP_STORE_ID;
    static inline std::optional<std::string> GA_ID;
    static inline std::optional<std::string> bannerID;
    static inline std::optional<std::string> interstitialID;
    static inline double SCALE_FACTOR = 1.0;
    static constexpr int STAGE_BASE_HEIGHT = 1334;
    static constexpr int STAGE_BALL_HEIGHT = 600;
    static constexpr int STAGE_BALL_Y = 260;
    static constexpr int UI_MIN_X = 125;

    Vorn() = delete;

    // Reads the texts of the configuration's child elements "name", "aid", "id", "banner",
    // "interstitial" and "ga" (an absent element gives an empty text).
    static void init(const platform::XmlElement& config);

    // _APP_URL followed by APP_STORE_ID ("null" while it is unset).
    static std::string APP_URL();
    static int STAGE_BASE_WIDTH() noexcept { return isIPAD ? 1000 : 750; }
    static int UI_ADD_X() noexcept { return isIPAD ? 125 : 0; }
    static double UI_WIDTH_SCALE() noexcept { return isIPAD ? 1.33 : 1.0; }
    static int STAGE_TOUCH_HEIGHT() noexcept { return STAGE_BASE_HEIGHT - STAGE_BALL_HEIGHT; }
    static double GAME_O_X() noexcept { return 0.0; }
    static double GAME_O_Y() noexcept { return 0.0; }
};

}  // namespace config
