#pragma once

#include <functional>

#include "platform/ext/UIViewController.h"

namespace platform {

// The full-screen page of the stand-in ad SDK, shown after a banner tap or as an interstitial: a
// "Close" button (the close action) and the ad itself, whose tap stands for leaving the
// application (the leave action; nothing is opened).
class AdPageViewController : public UIViewController {
public:
    AdPageViewController(std::function<void()> onClose, std::function<void()> onLeave);

protected:
    void viewDidLoad() override;

private:
    std::function<void()> mOnClose;
    std::function<void()> mOnLeave;
};

}  // namespace platform
