/*
 * Makes a controller's view lazily and puts presented controllers' views on the key window, at
 * most one at a time.
 */
#include "platform/ext/UIViewController.h"

#include <utility>

#include "platform/ext/UIScreen.h"
#include "platform/ext/UIView.h"
#include "platform/ext/UIWindow.h"

namespace platform {

UIViewController::~UIViewController() {
    // Dismissal comes first, so the presented view leaves the window before this controller's own
    // view does.
    dismissViewController();
    if (mView) mView->removeFromSuperview();
}

const std::shared_ptr<UIView>& UIViewController::view() {
    if (!mView) {
        mView = std::make_shared<UIView>(UIScreen::bounds());
        // mView is already set here, so a call to view() from inside viewDidLoad returns it rather
        // than building a second one.
        viewDidLoad();
    }
    return mView;
}

void UIViewController::presentViewController(std::shared_ptr<UIViewController> controller) {
    if (mPresented || !controller) return;
    mPresented = std::move(controller);
    const std::shared_ptr<UIView>& presented = mPresented->view();
    // The frame is reset to the current screen bounds, since the view may have been built earlier
    // with other bounds.
    presented->setFrame(UIScreen::bounds());
    UIWindow::keyWindow()->addSubview(presented);
}

void UIViewController::dismissViewController() {
    if (!mPresented) return;
    // The view is taken off before the controller is released.
    mPresented->view()->removeFromSuperview();
    mPresented.reset();
}

}  // namespace platform
