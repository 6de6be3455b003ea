/*
 * Keeps a view's frame next to its sprite, copying the frame's origin to the sprite's position and
 * redrawing the background at the frame's size. Touches are tested against the frame rectangle
 * rather than against what is drawn.
 */
#include "platform/ext/UIView.h"

namespace platform {

UIView::UIView(const Rectangle& frame) { setFrame(frame); }

void UIView::setFrame(const Rectangle& frame) {
    mFrame = frame;
    setX(frame.x);
    setY(frame.y);
    // The background's size comes from the frame, so any frame change redraws it.
    redrawBackground();
}

void UIView::setUserInteractionEnabled(bool enabled) noexcept {
    setMouseEnabled(enabled);
    // Switching the children too makes touches pass through the subviews as well.
    setMouseChildren(enabled);
}

void UIView::setBackgroundColor(std::optional<std::uint32_t> color) {
    mBackgroundColor = color;
    redrawBackground();
}

void UIView::redrawBackground() {
    graphics().clear();
    // With no colour the graphics are left cleared, and touches are still taken through
    // hitTestOwnContent.
    if (!mBackgroundColor) return;
    graphics().beginFill(*mBackgroundColor);
    graphics().drawRect(0.0, 0.0, mFrame.width, mFrame.height);
    graphics().endFill();
}

void UIView::addSubview(std::shared_ptr<UIView> view) { addChild(std::move(view)); }

void UIView::removeFromSuperview() {
    // Does nothing for a view without a parent.
    if (parent()) parent()->removeChild(this);
}

UIView* UIView::superview() const noexcept { return dynamic_cast<UIView*>(parent()); }

std::vector<std::shared_ptr<UIView>> UIView::subviews() const {
    std::vector<std::shared_ptr<UIView>> views;
    for (const auto& child : children()) {
        // Children that are not views, such as a label's text field, are left out.
        if (auto view = std::dynamic_pointer_cast<UIView>(child)) views.push_back(std::move(view));
    }
    return views;
}

Rectangle UIView::ownContentBounds() const { return Rectangle(0.0, 0.0, mFrame.width, mFrame.height); }

bool UIView::hitTestOwnContent(double x, double y) const {
    // The range is half-open: on a frame 375 wide, x = 375 is outside.
    return x >= 0.0 && y >= 0.0 && x < mFrame.width && y < mFrame.height;
}

}  // namespace platform
