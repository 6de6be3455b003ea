/*
 * Shows the store product sheet for one store id over the game. setup must run first: it adds the
 * view to the key window and stores the id and flag. Each openAppStore then makes a new sheet and
 * starts loading the product. It presents the sheet at once, or, when isAfterLoad is set,
 * productLoaded presents it after a successful load. The view takes touches from openAppStore
 * until the sheet is finished or a failed load leaves nothing presented.
 */
#include "extensions/rating/RatePanel.h"

#include <memory>
#include <utility>

#include "platform/app/Trace.h"
#include "platform/ext/NativeExtensions.h"
#include "platform/ext/StoreProductViewController.h"
#include "platform/ext/UIView.h"
#include "platform/ext/UIWindow.h"

namespace extensions {

void RatePanel::setup(std::string appID, bool setAfterLoad) {
    platform::UIWindow::keyWindow()->addSubview(view());
    this->appID = std::move(appID);
    isAfterLoad = setAfterLoad;
    view()->setUserInteractionEnabled(false);
}

void RatePanel::openAppStore() {
    view()->setUserInteractionEnabled(true);
    const auto self = std::static_pointer_cast<RatePanel>(shared_from_this());
    const auto sheet = std::make_shared<platform::StoreProductViewController>();
    sheet->setDelegate(std::weak_ptr<platform::StoreProductViewControllerDelegate>(self));
    // The completion keeps the sheet alive while it loads.
    sheet->loadProductWithIdentifier(appID, [weakSelf = std::weak_ptr<RatePanel>(self), sheet](
                                                 bool loaded, const std::string& error, const std::string& userInfo) {
        // The weak pointer lets the panel be released while the load is pending; in that case the
        // result is dropped.
        if (const auto panel = weakSelf.lock()) panel->productLoaded(sheet, loaded, error, userInfo);
    });
    if (!isAfterLoad) {
        presentViewController(sheet);
        if_toAS3("show isAfterLoad == NO");
    }
}

void RatePanel::productLoaded(const std::shared_ptr<platform::StoreProductViewController>& sheet, bool loaded,
                              const std::string& error, const std::string& userInfo) {
    if (!loaded) {
        platform::trace("Error " + error + " with user info " + userInfo);
        // Nothing will be shown to close, so the view must not keep the game's touches.
        if (!presentedViewController()) view()->setUserInteractionEnabled(false);
        return;
    }
    if (!isAfterLoad) return;
    presentViewController(sheet);
    if_toAS3("ishow sAfterLoad == YES");
}

void RatePanel::productViewControllerDidFinish(platform::StoreProductViewController&) {
    dismissViewController();
    view()->setUserInteractionEnabled(false);
}

void RatePanel::if_toAS3(std::string_view text) const {
    platform::NativeExtensions::dispatchStatusEventAsync(context, "E_LOG", text);
}

}  // namespace extensions
