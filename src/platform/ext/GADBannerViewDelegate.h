#pragma once

namespace platform {

class GADBannerView;

// What a banner of the stand-in ad SDK tells its delegate, each on a later turn of the main loop.
class GADBannerViewDelegate {
public:
    virtual ~GADBannerViewDelegate() = default;

    virtual void adViewDidReceiveAd(GADBannerView& view) = 0;
    virtual void adViewDidFailToReceiveAdWithError(GADBannerView& view) = 0;
    // A tap: the ad page is about to cover the screen.
    virtual void adViewWillPresentScreen(GADBannerView& view) = 0;
    virtual void adViewWillDismissScreen(GADBannerView& view) = 0;
    virtual void adViewDidDismissScreen(GADBannerView& view) = 0;
    // A tap on the ad page would leave the application.
    virtual void adViewWillLeaveApplication(GADBannerView& view) = 0;

protected:
    GADBannerViewDelegate() = default;
    GADBannerViewDelegate(const GADBannerViewDelegate&) = default;
    GADBannerViewDelegate& operator=(const GADBannerViewDelegate&) = default;
};

}  // namespace platform
