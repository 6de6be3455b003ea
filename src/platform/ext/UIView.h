#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display/Sprite.h"
#include "platform/geom/Rectangle.h"

namespace platform {

// A view of the stand-in user-interface kit that native extensions put over the game: a
// rectangle (its frame, in points of its superview) on the native display list, with subviews,
// an optional background colour, and two switches. A hidden view is not drawn and takes no
// touches; a view without user interaction lets every touch through to what lies below it, its
// subviews' touches included. A shown, interactive view takes the touches inside its frame, even
// where it draws nothing. Main thread only.
class UIView : public Sprite {
public:
    UIView() = default;
    explicit UIView(const Rectangle& frame);

    const Rectangle& frame() const noexcept { return mFrame; }
    void setFrame(const Rectangle& frame);
    bool hidden() const noexcept { return !visible(); }
    void setHidden(bool hidden) noexcept { setVisible(!hidden); }
    bool userInteractionEnabled() const noexcept { return mouseEnabled(); }
    void setUserInteractionEnabled(bool enabled) noexcept;
    // 0xRRGGBB filling the frame; none by default.
    void setBackgroundColor(std::optional<std::uint32_t> color);

    void addSubview(std::shared_ptr<UIView> view);
    void removeFromSuperview();
    UIView* superview() const noexcept;
    std::vector<std::shared_ptr<UIView>> subviews() const;

protected:
    Rectangle ownContentBounds() const override;
    bool hitTestOwnContent(double x, double y) const override;

private:
    void redrawBackground();

    Rectangle mFrame;
    std::optional<std::uint32_t> mBackgroundColor;
};

}  // namespace platform
