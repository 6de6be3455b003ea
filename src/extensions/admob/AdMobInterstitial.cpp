/*
 * Keeps one interstitial of the ad SDK, loading or loaded, for the unit interID, and presents it
 * when asked. build adds the full-window view and starts the first load, once. Every failed load
 * and every dismissal replaces mInterstitialView with a freshly loading interstitial from
 * cacheAndLoadInterstitial. The view takes touches from show until the dismissal, and each SDK
 * report is posted to the game with interID as level.
 */
#include "extensions/admob/AdMobInterstitial.h"

#include <utility>

#include "platform/ext/GADInterstitial.h"
#include "platform/ext/GADRequest.h"
#include "platform/ext/NativeExtensions.h"
#include "platform/ext/UIView.h"
#include "platform/ext/UIWindow.h"

namespace extensions {

AdMobInterstitial::AdMobInterstitial(platform::NativeContext* context, std::string interID)
    : context(context), interID(std::move(interID)) {}

void AdMobInterstitial::build() {
    if (mInterstitialView) return;
    platform::UIWindow::keyWindow()->addSubview(view());
    mInterstitialView = cacheAndLoadInterstitial();
    toAS3("did build inter");
}

// Turns touches off and returns a new interstitial that is already loading; the caller stores it,
// which drops the previous one. The controller must be owned by a shared_ptr, because the delegate
// is a weak pointer to it.
std::shared_ptr<platform::GADInterstitial> AdMobInterstitial::cacheAndLoadInterstitial() {
    toAS3("will creat and load inter");
    view()->setUserInteractionEnabled(false);
    auto interstitial = std::make_shared<platform::GADInterstitial>(interID);
    interstitial->setDelegate(std::weak_ptr<platform::GADInterstitialDelegate>(
        std::static_pointer_cast<AdMobInterstitial>(shared_from_this())));
    interstitial->loadRequest(platform::GADRequest::request());
    toAS3("did creat and load inter");
    return interstitial;
}

void AdMobInterstitial::show() {
    // Before build, or while the ad is still loading, the call returns without even a log line.
    if (!mInterstitialView || !mInterstitialView->isReady()) return;
    toAS3("will show inter");
    view()->setUserInteractionEnabled(true);
    mInterstitialView->presentFromRootViewController(shared_from_this());
    toAS3("did show inter");
}

void AdMobInterstitial::toAS3(std::string_view text) const {
    platform::NativeExtensions::dispatchStatusEventAsync(context, "E_LOG", text);
}

void AdMobInterstitial::post(std::string_view code) const {
    platform::NativeExtensions::dispatchStatusEventAsync(context, code, interID);
}

void AdMobInterstitial::interstitialDidReceiveAd(platform::GADInterstitial&) {
    toAS3("load inter ad");
    post("onInterstitialLoaded");
}

void AdMobInterstitial::interstitialDidFailToReceiveAdWithError(platform::GADInterstitial&) {
    post("onInterstitialFailedToLoad");
    mInterstitialView = cacheAndLoadInterstitial();
}

void AdMobInterstitial::interstitialWillPresentScreen(platform::GADInterstitial&) { post("onInterstitialAdOpened"); }

void AdMobInterstitial::interstitialWillDismissScreen(platform::GADInterstitial&) {}

void AdMobInterstitial::interstitialDidDismissScreen(platform::GADInterstitial&) {
    post("onInterstitialAdClosed");
    mInterstitialView = cacheAndLoadInterstitial();
    view()->setUserInteractionEnabled(false);
}

void AdMobInterstitial::interstitialWillLeaveApplication(platform::GADInterstitial&) {
    post("onInterstitialLeftApplication");
}

}  // namespace extensions
