/*
 * Places a full-width banner view at the top or bottom of the key window, loads one banner of the
 * ad SDK into it and passes the SDK's delegate reports on to the game. build must run first, on a
 * controller already owned by a shared_ptr: it creates mBannerView, and until then show and hide
 * leave the banner alone. The banner keeps this controller as its root view controller and reports
 * through a weak delegate. Each report posts an event code with bannerId as level.
 */
#include "extensions/admob/AdMobBanner.h"

#include <cstdio>
#include <utility>

#include "platform/ext/GADAdSize.h"
#include "platform/ext/GADBannerView.h"
#include "platform/ext/GADRequest.h"
#include "platform/ext/NativeExtensions.h"
#include "platform/ext/UIScreen.h"
#include "platform/ext/UIView.h"
#include "platform/ext/UIWindow.h"

namespace extensions {

namespace {

// "siteType" followed by the number, ":", and the position as "%f" writes numbers.
std::string positionLine(int site, double x, double y) {
    char line[96];
    std::snprintf(line, sizeof line, "siteType%d:%f,%f", site, x, y);
    return line;
}

}  // namespace

AdMobBanner::AdMobBanner(platform::NativeContext* context, std::string bannerId, std::uint8_t siteType)
    : siteType(siteType), context(context), bannerId(std::move(bannerId)) {}

void AdMobBanner::build() {
    platform::UIWindow::keyWindow()->addSubview(view());
    const double screenHeight = platform::UIScreen::bounds().height;
    const platform::GADAdSize size = platform::GADAdSize::smartBannerPortrait();
    const double x = 0.0;
    double y = 0.0;
    // Only siteType 2 moves the banner; for 1 or any other value y stays 0. Example: a screen 568
    // high and a banner 50 high give y = 518, logged as "siteType2:0.000000,518.000000".
    if (siteType == 1) toAS3("siteType:1");
    if (siteType == 2) {
        y = screenHeight - size.height;
        toAS3("siteType:2");
    }
    toAS3(positionLine(siteType, x, y));
    view()->setFrame(platform::Rectangle(x, y, size.width, size.height));

    const auto self = std::static_pointer_cast<AdMobBanner>(shared_from_this());
    mBannerView = std::make_shared<platform::GADBannerView>(size);
    mBannerView->setAdUnitID(bannerId);
    mBannerView->setRootViewController(self);
    mBannerView->setDelegate(std::weak_ptr<platform::GADBannerViewDelegate>(self));
    view()->addSubview(mBannerView);
    mBannerView->loadRequest(platform::GADRequest::request());
    // This comes after mBannerView is set because hide returns early without it; the banner goes
    // on loading while hidden.
    hide();
    toAS3("build banner");
}

void AdMobBanner::show() {
    if (!mBannerView) {
        toAS3("mBannerView:null");
        return;
    }
    mBannerView->setHidden(false);
    // The view takes touches only while the banner is visible, so a hidden banner never blocks the
    // game beneath it.
    view()->setUserInteractionEnabled(true);
}

void AdMobBanner::hide() {
    if (!mBannerView) return;
    mBannerView->setHidden(true);
    view()->setUserInteractionEnabled(false);
}

void AdMobBanner::toAS3(std::string_view text) const {
    platform::NativeExtensions::dispatchStatusEventAsync(context, "E_LOG", text);
}

void AdMobBanner::post(std::string_view code) const {
    platform::NativeExtensions::dispatchStatusEventAsync(context, code, bannerId);
}

void AdMobBanner::adViewDidReceiveAd(platform::GADBannerView&) { post("onBannerLoaded"); }

void AdMobBanner::adViewDidFailToReceiveAdWithError(platform::GADBannerView&) { post("onBannerFailedToLoad"); }

void AdMobBanner::adViewWillPresentScreen(platform::GADBannerView&) { post("onBannerAdOpened"); }

// Posts nothing; only the finished dismissal is reported.
void AdMobBanner::adViewWillDismissScreen(platform::GADBannerView&) {}

void AdMobBanner::adViewDidDismissScreen(platform::GADBannerView&) { post("onBannerAdClosed"); }

void AdMobBanner::adViewWillLeaveApplication(platform::GADBannerView&) { post("onBannerLeftApplication"); }

}  // namespace extensions
