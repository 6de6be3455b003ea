#pragma once

#include <memory>
#include <string>

#include "platform/util/NativeEventDispatcher.h"

namespace platform {
class ExtensionContext;
}  // namespace platform

namespace services {

// The game side of the ad extension "com.ane.vornAdmob": creates the extension's context, asks the
// native side to build the banner and the interstitial, and forwards the ad requests. Of the
// native side's status events only the log lines matter: each becomes the wrapper's log text
// "Xcode:" followed by the line. Every log text is kept as the last one and announced by a plain
// "E_LOG" event on the wrapper. Without a context (the extension is missing) the requests are
// ignored. Main thread only.
class VornAdmob : public platform::NativeEventDispatcher {
public:
    static constexpr const char* EXTENSION_ID = "com.ane.vornAdmob";

    static constexpr const char* E_LOG = "E_LOG";
    static constexpr const char* BANNER_LOADED = "onBannerLoaded";
    static constexpr const char* BANNER_FAILED_TO_LOAD = "onBannerFailedToLoad";
    static constexpr const char* BANNER_AD_OPENED = "onBannerAdOpened";
    static constexpr const char* BANNER_AD_CLOSED = "onBannerAdClosed";
    static constexpr const char* BANNER_LEFT_APPLICATION = "onBannerLeftApplication";
    static constexpr const char* INTERSTITIAL_LOADED = "onInterstitialLoaded";
    static constexpr const char* INTERSTITIAL_FAILED_TO_LOAD = "onInterstitialFailedToLoad";
    static constexpr const char* INTERSTITIAL_AD_OPENED = "onInterstitialAdOpened";
    static constexpr const char* INTERSTITIAL_AD_CLOSED = "onInterstitialAdClosed";
    static constexpr const char* INTERSTITIAL_LEFT_APPLICATION = "onInterstitialLeftApplication";
    static constexpr const char* F_INIT_AD = "initAd";
    static constexpr const char* F_BANNER_SHOW = "showBanner";
    static constexpr const char* F_BANNER_HIDE = "hideBanner";
    static constexpr const char* F_INTERSTITIAL_HIDE = "hideInterAd";
    static constexpr const char* F_INTERSTITIAL_SHOW = "showInterAd";
    static constexpr const char* F_INTERSTITIAL_CACHE = "cacheInterAd";

    static bool isSupport() noexcept { return true; }

    // Creates the context and calls "initAd" with the ids, 0, 0 and 2 (the banner at the bottom).
    void init(const std::string& bannerID, const std::string& interID);
    void showBanner();
    void hideBanner();
    void showInterstitial();

    // The last log text.
    const std::string& tempLog() const noexcept { return temp_log; }

private:
    void handle_event(platform::NativeEvent& event);
    void log(std::string text);
    void callIfConnected(const char* function);

    std::shared_ptr<platform::ExtensionContext> context;
    std::string bannerID;
    std::string interID;
    std::string temp_log;
};

}  // namespace services
