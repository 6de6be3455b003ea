/*
 * Loads a product on a later turn of the main loop and builds the sheet when its view is first
 * asked for, a centred title label with a "Done" button in the top right corner. Loading and
 * building may come in either order: whichever comes second puts the product's id into the title.
 * The closures posted to the main loop and the button's action hold the controller only weakly, so
 * a controller released before they run does nothing.
 */
#include "platform/ext/StoreProductViewController.h"

#include <utility>

#include "platform/app/MainLoop.h"
#include "platform/ext/UIButton.h"
#include "platform/ext/UILabel.h"
#include "platform/ext/UIView.h"

namespace platform {

namespace {
constexpr std::uint32_t SHEET_COLOR = 0xFFFFFF;
constexpr double BUTTON_WIDTH = 90.0;
constexpr double BUTTON_HEIGHT = 36.0;
constexpr double MARGIN = 12.0;
}  // namespace

void StoreProductViewController::loadProductWithIdentifier(std::string itemIdentifier, Completion completion) {
    // Deferred to a later turn; if the controller is gone by then, the completion is dropped and
    // never called.
    MainLoop::post([weak = weak_from_this(), itemIdentifier = std::move(itemIdentifier),
                    completion = std::move(completion)] {
        if (const auto self = weak.lock()) {
            // weak_from_this yields a pointer to the base controller, hence the cast back to this
            // class.
            static_cast<StoreProductViewController&>(*self).finishLoading(itemIdentifier, completion);
        }
    });
}

void StoreProductViewController::finishLoading(const std::string& itemIdentifier, const Completion& completion) {
    // An empty id is the only failure: the completion gets false, an error text and user
    // information naming the empty id.
    if (itemIdentifier.empty()) {
        if (completion) completion(false, "The product could not be found", "{id = \"\"}");
        return;
    }
    mProduct = itemIdentifier;
    // mTitle exists only once viewDidLoad has run; before that, viewDidLoad shows the stored
    // product itself.
    if (mTitle) showProduct();
    if (completion) completion(true, "", "");
}

void StoreProductViewController::viewDidLoad() {
    const std::shared_ptr<UIView>& sheet = view();
    const Rectangle bounds = sheet->frame();
    sheet->setBackgroundColor(SHEET_COLOR);
    mTitle = std::make_shared<UILabel>(Rectangle(0.0, 0.0, bounds.width, bounds.height), "Loading", 24.0);
    sheet->addSubview(mTitle);
    // The button sits MARGIN from the top and right edges: on a 375-point-wide sheet its left edge
    // is 375 - 90 - 12 = 273.
    sheet->addSubview(std::make_shared<UIButton>(
        Rectangle(bounds.width - BUTTON_WIDTH - MARGIN, MARGIN, BUTTON_WIDTH, BUTTON_HEIGHT), "Done",
        [weak = weak_from_this()] {
            if (const auto self = weak.lock()) static_cast<StoreProductViewController&>(*self).done();
        }));
    if (!mProduct.empty()) showProduct();
}

void StoreProductViewController::showProduct() { mTitle->setText("Product " + mProduct); }

void StoreProductViewController::done() {
    // The delegate runs on a later turn, outside the button's click handling.
    MainLoop::post([weak = weak_from_this()] {
        // The lock yields the base controller type; a released controller means no delegate call.
        const auto self = std::static_pointer_cast<StoreProductViewController>(weak.lock());
        if (!self) return;
        if (const auto delegate = self->mDelegate.lock()) delegate->productViewControllerDidFinish(*self);
    });
}

}  // namespace platform
