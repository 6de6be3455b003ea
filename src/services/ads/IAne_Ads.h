#pragma once

#include <string>

namespace services {

// An ad back end of the ad manager.
class IAne_Ads {
public:
    virtual ~IAne_Ads() = default;

    // Prepares the back end with the two ad unit ids.
    virtual void init(const std::string& bannerID, const std::string& interstitialID) = 0;
    virtual void showBanner() = 0;
    virtual void hideBanner() = 0;
    virtual void showInterstitial() = 0;
    // True once init has been called.
    virtual bool isInit() const = 0;

protected:
    IAne_Ads() = default;
    IAne_Ads(const IAne_Ads&) = default;
    IAne_Ads& operator=(const IAne_Ads&) = default;
};

}  // namespace services
