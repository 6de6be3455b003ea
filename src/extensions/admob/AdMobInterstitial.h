#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ext/GADInterstitialDelegate.h"
#include "platform/ext/UIViewController.h"

namespace platform {
class GADInterstitial;
class NativeContext;
}  // namespace platform

namespace extensions {

// The interstitial controller of the ad extension: keeps one interstitial of the ad SDK loading or
// loaded, a new one after every failed load and after every dismissal, and presents it when asked
// and ready. Its view lies over the whole window and takes touches only while an interstitial is
// presented. The SDK's reports go to the game as status events with the interstitial unit id as
// level; log lines as "E_LOG". Made with make_shared (the interstitial reports to it weakly).
class AdMobInterstitial : public platform::UIViewController, public platform::GADInterstitialDelegate {
public:
    AdMobInterstitial(platform::NativeContext* context, std::string interID);

    // Once: puts the view into the window and starts the first load.
    void build();
    std::shared_ptr<platform::GADInterstitial> cacheAndLoadInterstitial();
    // Presents the interstitial when it is ready; otherwise does nothing at all.
    void show();
    void toAS3(std::string_view text) const;

    void interstitialDidReceiveAd(platform::GADInterstitial& ad) override;
    void interstitialDidFailToReceiveAdWithError(platform::GADInterstitial& ad) override;
    void interstitialWillPresentScreen(platform::GADInterstitial& ad) override;
    void interstitialWillDismissScreen(platform::GADInterstitial& ad) override;
    void interstitialDidDismissScreen(platform::GADInterstitial& ad) override;
    void interstitialWillLeaveApplication(platform::GADInterstitial& ad) override;

private:
    void post(std::string_view code) const;

    std::shared_ptr<platform::GADInterstitial> mInterstitialView;
    platform::NativeContext* context;
    std::string interID;
};

}  // namespace extensions
