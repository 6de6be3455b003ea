#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ext/StoreProductViewControllerDelegate.h"
#include "platform/ext/UIViewController.h"

namespace platform {

class UILabel;

// The stand-in store sheet: loads a product by its store id and shows it with a "Done" button,
// which tells the delegate that the player is finished (the presenter dismisses the sheet). The
// delegate hears it, and a load answers, on a later turn of the main loop: an empty id fails with an error and its user
// information, any other id loads. The delegate is not kept alive by the sheet. Main thread only.
class StoreProductViewController : public UIViewController {
public:
    // Called with no error text on success.
    using Completion = std::function<void(bool loaded, const std::string& error, const std::string& userInfo)>;

    void setDelegate(std::weak_ptr<StoreProductViewControllerDelegate> delegate) { mDelegate = std::move(delegate); }

    void loadProductWithIdentifier(std::string itemIdentifier, Completion completion);

    // The product shown, empty until one has loaded.
    const std::string& productIdentifier() const noexcept { return mProduct; }

protected:
    void viewDidLoad() override;

private:
    void finishLoading(const std::string& itemIdentifier, const Completion& completion);
    void showProduct();
    void done();

    std::weak_ptr<StoreProductViewControllerDelegate> mDelegate;
    std::shared_ptr<UILabel> mTitle;
    std::string mProduct;
};

}  // namespace platform
