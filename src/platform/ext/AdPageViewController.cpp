/*
 * Builds the ad page when its view loads: a page-coloured background, a "Test ad" label filling
 * the page, and a Close button in the top-right corner. The button runs the close callback and a
 * click on the page runs the leave callback. Both handlers hold the controller weakly, so once it
 * is gone they do nothing.
 */
#include "platform/ext/AdPageViewController.h"

#include <memory>
#include <utility>

#include "platform/ext/UIButton.h"
#include "platform/ext/UILabel.h"
#include "platform/ext/UIView.h"
#include "platform/stage/NativeMouseEvent.h"

namespace platform {

namespace {
constexpr std::uint32_t PAGE_COLOR = 0xF4F1E8;
constexpr double BUTTON_WIDTH = 90.0;
constexpr double BUTTON_HEIGHT = 36.0;
constexpr double MARGIN = 12.0;
}  // namespace

AdPageViewController::AdPageViewController(std::function<void()> onClose, std::function<void()> onLeave)
    : mOnClose(std::move(onClose)), mOnLeave(std::move(onLeave)) {}

void AdPageViewController::viewDidLoad() {
    const std::shared_ptr<UIView>& page = view();
    const Rectangle bounds = page->frame();
    page->setBackgroundColor(PAGE_COLOR);
    page->addSubview(std::make_shared<UILabel>(Rectangle(0.0, 0.0, bounds.width, bounds.height), "Test ad", 32.0));
    // The button sits MARGIN in from the top and right edges; on a page 320 wide its left edge is
    // at 320 - 90 - 12 = 218.
    page->addSubview(std::make_shared<UIButton>(
        Rectangle(bounds.width - BUTTON_WIDTH - MARGIN, MARGIN, BUTTON_WIDTH, BUTTON_HEIGHT), "Close",
        [weak = weak_from_this()] {
            // The locked pointer has the type that weak_from_this gives here, so it is cast down
            // to reach this controller's callbacks.
            if (const auto self = weak.lock()) static_cast<AdPageViewController&>(*self).mOnClose();
        }));
    page->addEventListener(NativeMouseEvent::CLICK, UIView::NativeListener::of(*page, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) static_cast<AdPageViewController&>(*self).mOnLeave();
    }));
}

}  // namespace platform
