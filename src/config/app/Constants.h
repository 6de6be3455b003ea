#pragma once

#include <string>
#include <string_view>

namespace config {

// The game's build constants. The store and ad unit ids and the analytics id are placeholders of
// the forms the services expect; an installation gives its own through the settings "ga_id",
// "banner_id", "interstitial_id" and "store_url" (see platform::Settings).
class Constants {
public:
    static constexpr std::string_view VERSION = "2.0.0";
    static constexpr std::string_view APP_ID = "com.vorn.quartzmeadow";
    static constexpr std::string_view APP_STORE_ID = "1000000000";
    // The store's product-page address before the store id.
    static constexpr std::string_view _APP_URL = "http://apps.example.com/app/id";
    // The game's page in a desktop's software centre: "appstream://" and the application id.
    static constexpr std::string_view SOFTWARE_CENTRE_URL = "appstream://com.vorn.quartzmeadow";

    // The built-in values of the three identifiers below.
    static constexpr std::string_view DEFAULT_GA_ID = "QM-00000000-0";
    static constexpr std::string_view DEFAULT_BANNER_ID = "qm-ads-0000000000000000/0000000000";
    static constexpr std::string_view DEFAULT_INTERSTITIAL_ID = "qm-ads-0000000000000000/0000000001";

    Constants() = delete;

    // The store's product page: the setting "store_url", else _APP_URL followed by APP_STORE_ID.
    static std::string APP_URL();
    // The analytics tracking id: the setting "ga_id", else DEFAULT_GA_ID.
    static std::string GA_ID();
    // The banner ad unit id: the setting "banner_id", else DEFAULT_BANNER_ID.
    static std::string bannerID();
    // The interstitial ad unit id: the setting "interstitial_id", else DEFAULT_INTERSTITIAL_ID.
    static std::string interstitialID();
};

}  // namespace config
