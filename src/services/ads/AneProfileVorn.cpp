/*
 * Creates the ad extension wrapper at init, when supported, and forwards each request only while
 * that wrapper exists.
 */
#include "services/ads/AneProfileVorn.h"

#include "services/ads/VornAdmob.h"

namespace services {

void AneProfileVorn::init(const std::string& bannerID, const std::string& interstitialID) {
    // Set before the support check, so AdManager's asdf does not call init again on a platform
    // without the wrapper.
    _isInit = true;
    if (!VornAdmob::isSupport()) return;
    admob_ane = std::make_shared<VornAdmob>();
    admob_ane->init(bannerID, interstitialID);
}

void AneProfileVorn::showBanner() {
    if (admob_ane) admob_ane->showBanner();
}

void AneProfileVorn::hideBanner() {
    if (admob_ane) admob_ane->hideBanner();
}

void AneProfileVorn::showInterstitial() {
    if (admob_ane) admob_ane->showInterstitial();
}

}  // namespace services
