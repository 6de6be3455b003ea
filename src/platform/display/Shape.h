/*
 * Shows a single Graphics as a display object's content: bounds, hit tests and drawing each go
 * straight to it, and callers record drawing through graphics().
 */
#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/display/Graphics.h"

namespace platform {

// A display object that shows vector drawing.
class Shape : public DisplayObject {
public:
    Shape() = default;

    Graphics& graphics() noexcept { return mGraphics; }
    const Graphics& graphics() const noexcept { return mGraphics; }

    Rectangle contentBounds() const override { return mGraphics.bounds(); }
    bool hitTestContent(double x, double y) const override { return mGraphics.hitTest(x, y); }
    void drawContent(cairo_t* cairo) const override { mGraphics.draw(cairo); }

private:
    Graphics mGraphics;
};

}  // namespace platform
