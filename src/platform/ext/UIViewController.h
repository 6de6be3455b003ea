#pragma once

#include <memory>

namespace platform {

class UIView;

// A controller of the stand-in user-interface kit: owns a view, made on first use with the screen's
// bounds as its frame (then viewDidLoad runs), and can present another controller, whose view then
// covers the key window, above everything else, until it is dismissed. A controller that goes
// away takes its view out of its superview and dismisses what it presented. Main thread only.
class UIViewController : public std::enable_shared_from_this<UIViewController> {
public:
    UIViewController() = default;
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;
    virtual ~UIViewController();

    const std::shared_ptr<UIView>& view();
    bool isViewLoaded() const noexcept { return mView != nullptr; }

    // Does nothing while another controller is presented by this one.
    void presentViewController(std::shared_ptr<UIViewController> controller);
    void dismissViewController();
    const std::shared_ptr<UIViewController>& presentedViewController() const noexcept { return mPresented; }

protected:
    // Called once the view exists: subclasses fill it.
    virtual void viewDidLoad() {}

private:
    std::shared_ptr<UIView> mView;
    std::shared_ptr<UIViewController> mPresented;
};

}  // namespace platform
