#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"

namespace platform {

// A container with vector drawing of its own, shown below its children. In button mode, with the
// hand cursor in use, the cursor turns into a hand while the pointer is over the sprite.
class Sprite : public DisplayObjectContainer {
public:
    Sprite() = default;

    Graphics& graphics() noexcept { return mGraphics; }
    const Graphics& graphics() const noexcept { return mGraphics; }

    bool buttonMode() const noexcept { return mButtonMode; }
    void setButtonMode(bool enabled) noexcept { mButtonMode = enabled; }
    bool useHandCursor() const noexcept { return mUseHandCursor; }
    void setUseHandCursor(bool enabled) noexcept { mUseHandCursor = enabled; }

    void drawContent(cairo_t* cairo) const override { mGraphics.draw(cairo); }

protected:
    Rectangle ownContentBounds() const override { return mGraphics.bounds(); }
    bool hitTestOwnContent(double x, double y) const override { return mGraphics.hitTest(x, y); }

private:
    Graphics mGraphics;
    bool mButtonMode = false;
    bool mUseHandCursor = true;
};

}  // namespace platform
