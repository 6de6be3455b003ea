#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ext/GADAdSize.h"
#include "platform/ext/GADBannerViewDelegate.h"
#include "platform/ext/UIView.h"

namespace platform {

class AdPageViewController;
class GADRequest;
class UILabel;
class UIViewController;

// The banner of the stand-in ad SDK: a view of the ad size that shows a test ad once loaded. A
// load takes GADRequest::LOAD_TIME and then reports success or failure to the delegate. A tap on a
// loaded banner presents the ad page from the root view controller (will present); closing the
// page dismisses it (will dismiss, did dismiss); a tap on the page reports leaving the application.
// Every report comes on a later turn of the main loop; the delegate and the root view controller
// are not kept alive by the banner. Main thread only.
class GADBannerView : public UIView, public std::enable_shared_from_this<GADBannerView> {
public:
    explicit GADBannerView(const GADAdSize& size);
    ~GADBannerView() override;

    const std::string& adUnitID() const noexcept { return mAdUnitID; }
    void setAdUnitID(std::string adUnitID) { mAdUnitID = std::move(adUnitID); }
    void setRootViewController(std::weak_ptr<UIViewController> controller) { mRootViewController = std::move(controller); }
    void setDelegate(std::weak_ptr<GADBannerViewDelegate> delegate) { mDelegate = std::move(delegate); }
    bool isLoaded() const noexcept { return mLoaded; }

    void loadRequest(const GADRequest& request);

private:
    void finishLoading(bool loaded);
    void onTap();
    void presentPage();
    void dismissPage();
    void leaveApplication();
    template <class Report>
    void later(Report report);

    std::string mAdUnitID;
    std::weak_ptr<UIViewController> mRootViewController;
    std::weak_ptr<GADBannerViewDelegate> mDelegate;
    std::shared_ptr<UILabel> mLabel;
    std::shared_ptr<AdPageViewController> mPage;
    std::uint32_t mLoadTimer = 0;
    bool mLoaded = false;
};

}  // namespace platform
