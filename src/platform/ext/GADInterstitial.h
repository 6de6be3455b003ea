#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ext/GADInterstitialDelegate.h"

namespace platform {

class AdPageViewController;
class GADRequest;
class UIViewController;

// A full-screen ad of the stand-in ad SDK, good for one showing. A load takes GADRequest::LOAD_TIME
// and reports success (isReady turns true) or failure to the delegate. Presenting a ready ad covers
// the window with the ad page (will present); its "Close" button dismisses it (will dismiss, did
// dismiss); a tap on the ad reports leaving the application. Presenting one that is not ready does
// nothing. Every report comes on a later turn of the main loop; the delegate is not kept alive by
// the ad. Main thread only.
class GADInterstitial : public std::enable_shared_from_this<GADInterstitial> {
public:
    explicit GADInterstitial(std::string adUnitID);
    GADInterstitial(const GADInterstitial&) = delete;
    GADInterstitial& operator=(const GADInterstitial&) = delete;
    ~GADInterstitial();

    const std::string& adUnitID() const noexcept { return mAdUnitID; }
    void setDelegate(std::weak_ptr<GADInterstitialDelegate> delegate) { mDelegate = std::move(delegate); }
    bool isReady() const noexcept { return mReady; }
    bool hasBeenUsed() const noexcept { return mUsed; }

    // Only the first request of an ad loads.
    void loadRequest(const GADRequest& request);
    void presentFromRootViewController(const std::shared_ptr<UIViewController>& controller);

private:
    void finishLoading(bool loaded);
    void presentPage();
    void dismissPage();
    void leaveApplication();
    template <class Report>
    void later(Report report);

    std::string mAdUnitID;
    std::weak_ptr<GADInterstitialDelegate> mDelegate;
    std::weak_ptr<UIViewController> mRootViewController;
    std::shared_ptr<AdPageViewController> mPage;
    std::uint32_t mLoadTimer = 0;
    bool mRequested = false;
    bool mReady = false;
    bool mUsed = false;
};

}  // namespace platform
