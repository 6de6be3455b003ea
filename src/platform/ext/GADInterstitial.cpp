/*
 * Drives a one-shot full-screen ad through its load, present, dismiss and leave steps. loadRequest
 * starts a timer whose end sets the ready flag and reports to the delegate. Presenting clears that
 * flag, marks the ad used and, on a later turn, shows an ad page whose two actions schedule
 * dismissPage and leaveApplication. Every deferred step captures only a weak reference, so an ad
 * destroyed in between reports nothing.
 */
#include "platform/ext/GADInterstitial.h"

#include <utility>

#include "platform/app/MainLoop.h"
#include "platform/app/TimerQueue.h"
#include "platform/ext/AdPageViewController.h"
#include "platform/ext/GADRequest.h"

namespace platform {

GADInterstitial::GADInterstitial(std::string adUnitID) : mAdUnitID(std::move(adUnitID)) {}

GADInterstitial::~GADInterstitial() { clearTimeout(mLoadTimer); }

void GADInterstitial::loadRequest(const GADRequest& /*request*/) {
    if (mRequested) return;
    mRequested = true;
    // The failure flag is read now, so a later GADRequest::setLoadsFail does not change a load
    // already started.
    const bool loads = !GADRequest::loadsFail();
    mLoadTimer = setTimeout(
        [weak = weak_from_this(), loads] {
            if (const auto self = weak.lock()) self->finishLoading(loads);
        },
        GADRequest::LOAD_TIME);
}

void GADInterstitial::finishLoading(bool loaded) {
    // Zero marks that no load timer is left for the destructor to clear.
    mLoadTimer = 0;
    mReady = loaded;
    const auto delegate = mDelegate.lock();
    if (!delegate) return;
    if (loaded) {
        delegate->interstitialDidReceiveAd(*this);
    } else {
        delegate->interstitialDidFailToReceiveAdWithError(*this);
    }
}

// Report is a pointer to a no-argument member, e.g. &GADInterstitial::dismissPage, called only if
// the ad still exists then.
template <class Report>
void GADInterstitial::later(Report report) {
    MainLoop::post([weak = weak_from_this(), report] {
        if (const auto self = weak.lock()) ((*self).*report)();
    });
}

void GADInterstitial::presentFromRootViewController(const std::shared_ptr<UIViewController>& controller) {
    if (!mReady || !controller) return;
    // Cleared at once, so a second call before the page appears does nothing.
    mReady = false;
    mUsed = true;
    mRootViewController = controller;
    later(&GADInterstitial::presentPage);
}

void GADInterstitial::presentPage() {
    const auto root = mRootViewController.lock();
    // A root controller gone by this turn shows nothing and reports nothing, yet the ad stays
    // used.
    if (!root) return;
    if (const auto delegate = mDelegate.lock()) delegate->interstitialWillPresentScreen(*this);
    const std::weak_ptr<GADInterstitial> weak = weak_from_this();
    mPage = std::make_shared<AdPageViewController>(
        [weak] {
            if (const auto self = weak.lock()) self->later(&GADInterstitial::dismissPage);
        },
        [weak] {
            if (const auto self = weak.lock()) self->later(&GADInterstitial::leaveApplication);
        });
    root->presentViewController(mPage);
}

void GADInterstitial::dismissPage() {
    if (!mPage) return;
    if (const auto delegate = mDelegate.lock()) delegate->interstitialWillDismissScreen(*this);
    // Only a root still presenting this page is dismissed, so another controller shown over it is
    // left alone.
    if (const auto root = mRootViewController.lock(); root && root->presentedViewController() == mPage) {
        root->dismissViewController();
    }
    mPage.reset();
    if (const auto delegate = mDelegate.lock()) delegate->interstitialDidDismissScreen(*this);
}

void GADInterstitial::leaveApplication() {
    if (const auto delegate = mDelegate.lock()) delegate->interstitialWillLeaveApplication(*this);
}

}  // namespace platform
