#pragma once

namespace platform {

class GADInterstitial;

// What an interstitial of the stand-in ad SDK tells its delegate, each on a later turn of the main
// loop.
class GADInterstitialDelegate {
public:
    virtual ~GADInterstitialDelegate() = default;

    virtual void interstitialDidReceiveAd(GADInterstitial& ad) = 0;
    virtual void interstitialDidFailToReceiveAdWithError(GADInterstitial& ad) = 0;
    virtual void interstitialWillPresentScreen(GADInterstitial& ad) = 0;
    virtual void interstitialWillDismissScreen(GADInterstitial& ad) = 0;
    virtual void interstitialDidDismissScreen(GADInterstitial& ad) = 0;
    // A tap on the ad would leave the application.
    virtual void interstitialWillLeaveApplication(GADInterstitial& ad) = 0;

protected:
    GADInterstitialDelegate() = default;
    GADInterstitialDelegate(const GADInterstitialDelegate&) = default;
    GADInterstitialDelegate& operator=(const GADInterstitialDelegate&) = default;
};

}  // namespace platform
