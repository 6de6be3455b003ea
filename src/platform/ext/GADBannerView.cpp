/*
 * Runs the banner's life. loadRequest arms a timer whose callback, finishLoading, reports the
 * result to the delegate. A tap posts presentPage to the main loop, and the page's close and leave
 * callbacks post dismissPage and leaveApplication. Timers and posted work hold the banner weakly,
 * so a destroyed banner gets none of them. mPage stands for the open page and blocks a second
 * presentation.
 */
#include "platform/ext/GADBannerView.h"

#include <utility>

#include "platform/app/MainLoop.h"
#include "platform/app/TimerQueue.h"
#include "platform/ext/AdPageViewController.h"
#include "platform/ext/GADRequest.h"
#include "platform/ext/UILabel.h"
#include "platform/stage/NativeMouseEvent.h"

namespace platform {

namespace {
constexpr std::uint32_t BANNER_COLOR = 0x263238;
constexpr std::uint32_t LOADED_COLOR = 0x37474F;
constexpr std::uint32_t TEXT_COLOR = 0xECEFF1;
}  // namespace

GADBannerView::GADBannerView(const GADAdSize& size)
    : UIView(Rectangle(0.0, 0.0, size.width, size.height)),
      mLabel(std::make_shared<UILabel>(Rectangle(0.0, 0.0, size.width, size.height), "", 16.0, TEXT_COLOR)) {
    setBackgroundColor(BANNER_COLOR);
    addSubview(mLabel);
    addEventListener(NativeMouseEvent::CLICK, NativeListener::member(this, &GADBannerView::onTap));
}

GADBannerView::~GADBannerView() { clearTimeout(mLoadTimer); }

void GADBannerView::loadRequest(const GADRequest& /*request*/) {
    // A new load cancels any pending one, so only the latest load reports. Its outcome is fixed
    // when it is requested.
    clearTimeout(mLoadTimer);
    const bool loads = !GADRequest::loadsFail();
    mLoadTimer = setTimeout(
        [weak = weak_from_this(), loads] {
            if (const auto self = weak.lock()) self->finishLoading(loads);
        },
        GADRequest::LOAD_TIME);
}

void GADBannerView::finishLoading(bool loaded) {
    mLoadTimer = 0;
    const auto delegate = mDelegate.lock();
    // A failed load leaves mLoaded and the banner's look as they were, so an earlier success still
    // stands.
    if (!loaded) {
        if (delegate) delegate->adViewDidFailToReceiveAdWithError(*this);
        return;
    }
    mLoaded = true;
    setBackgroundColor(LOADED_COLOR);
    mLabel->setText("Test ad");
    if (delegate) delegate->adViewDidReceiveAd(*this);
}

// Posts the member function pointer `report` to the main loop, to be called on the banner only if
// the banner still exists then.
template <class Report>
void GADBannerView::later(Report report) {
    MainLoop::post([weak = weak_from_this(), report] {
        if (const auto self = weak.lock()) ((*self).*report)();
    });
}

void GADBannerView::onTap() {
    // presentPage checks mPage again because two taps can both post before the first posted call
    // runs.
    if (mLoaded && !mPage) later(&GADBannerView::presentPage);
}

void GADBannerView::presentPage() {
    const auto root = mRootViewController.lock();
    // Without a live root view controller nothing is shown and the delegate hears nothing.
    if (mPage || !root) return;
    if (const auto delegate = mDelegate.lock()) delegate->adViewWillPresentScreen(*this);
    const std::weak_ptr<GADBannerView> weak = weak_from_this();
    mPage = std::make_shared<AdPageViewController>(
        [weak] {
            if (const auto self = weak.lock()) self->later(&GADBannerView::dismissPage);
        },
        [weak] {
            if (const auto self = weak.lock()) self->later(&GADBannerView::leaveApplication);
        });
    root->presentViewController(mPage);
}

void GADBannerView::dismissPage() {
    if (!mPage) return;
    if (const auto delegate = mDelegate.lock()) delegate->adViewWillDismissScreen(*this);
    // The root dismisses only when the page is still what it presents; the delegate gets both
    // dismiss reports either way.
    if (const auto root = mRootViewController.lock(); root && root->presentedViewController() == mPage) {
        root->dismissViewController();
    }
    // Clearing the page lets the next tap present it again.
    mPage.reset();
    if (const auto delegate = mDelegate.lock()) delegate->adViewDidDismissScreen(*this);
}

void GADBannerView::leaveApplication() {
    if (const auto delegate = mDelegate.lock()) delegate->adViewWillLeaveApplication(*this);
}

}  // namespace platform
