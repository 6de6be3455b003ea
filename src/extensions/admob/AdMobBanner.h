#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ext/GADBannerViewDelegate.h"
#include "platform/ext/UIViewController.h"

namespace platform {
class GADBannerView;
class NativeContext;
}  // namespace platform

namespace extensions {

// The banner controller of the ad extension: a view over the game's window, at the top or the
// bottom of the screen, holding one banner of the ad SDK. Its view takes touches exactly while the
// banner is shown. The SDK's reports go to the game as status events with the banner unit id as
// level; log lines as "E_LOG". Made with make_shared (the banner reports to it weakly).
class AdMobBanner : public platform::UIViewController, public platform::GADBannerViewDelegate {
public:
    // `siteType` places the banner: 1 at the top, 2 at the bottom, anything else at the top.
    AdMobBanner(platform::NativeContext* context, std::string bannerId, std::uint8_t siteType);

    // Puts the view into the window at its place, creates the banner, starts loading it and hides it.
    void build();
    void show();
    void hide();
    void toAS3(std::string_view text) const;

    void adViewDidReceiveAd(platform::GADBannerView& view) override;
    void adViewDidFailToReceiveAdWithError(platform::GADBannerView& view) override;
    void adViewWillPresentScreen(platform::GADBannerView& view) override;
    void adViewWillDismissScreen(platform::GADBannerView& view) override;
    void adViewDidDismissScreen(platform::GADBannerView& view) override;
    void adViewWillLeaveApplication(platform::GADBannerView& view) override;

private:
    void post(std::string_view code) const;

    std::shared_ptr<platform::GADBannerView> mBannerView;
    std::uint8_t siteType;
    platform::NativeContext* context;
    std::string bannerId;
};

}  // namespace extensions
