#pragma once

#include <memory>
#include <string>

#include "platform/util/NativeEventDispatcher.h"
#include "services/ads/IAne_Ads.h"

namespace services {

class VornAdmob;

// The ad back end over the ad extension's wrapper, which it creates at init.
class AneProfileVorn : public platform::NativeEventDispatcher, public IAne_Ads {
public:
    void init(const std::string& bannerID, const std::string& interstitialID) override;
    void showBanner() override;
    void hideBanner() override;
    void showInterstitial() override;
    bool isInit() const override { return _isInit; }

    // The wrapper, null before init.
    const std::shared_ptr<VornAdmob>& admobAne() const noexcept { return admob_ane; }

private:
    bool _isInit = false;
    std::shared_ptr<VornAdmob> admob_ane;
};

}  // namespace services
