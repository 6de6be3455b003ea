#pragma once

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Graphics.h"

namespace platform {

// A container with vector drawing of its own, shown below its children.
class Sprite : public DisplayObjectContainer {
public:
    Sprite() = default;

    Graphics& graphics() noexcept { return mGraphics; }
    const Graphics& graphics() const noexcept { return mGraphics; }

    void drawContent(cairo_t* cairo) const override { mGraphics.draw(cairo); }

protected:
    Rectangle ownContentBounds() const override { return mGraphics.bounds(); }

private:
    Graphics mGraphics;
};

}  // namespace platform
