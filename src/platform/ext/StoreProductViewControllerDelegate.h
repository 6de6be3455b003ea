#pragma once

namespace platform {

class StoreProductViewController;

// Told when the player closes the store sheet ("Done").
class StoreProductViewControllerDelegate {
public:
    virtual ~StoreProductViewControllerDelegate() = default;

    virtual void productViewControllerDidFinish(StoreProductViewController& controller) = 0;

protected:
    StoreProductViewControllerDelegate() = default;
    StoreProductViewControllerDelegate(const StoreProductViewControllerDelegate&) = default;
    StoreProductViewControllerDelegate& operator=(const StoreProductViewControllerDelegate&) = default;
};

}  // namespace platform
