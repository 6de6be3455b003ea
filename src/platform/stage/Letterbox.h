#pragma once

#include "platform/geom/Point.h"

namespace platform {

// The device screen shown in a window of another size: scaled to fit with its aspect kept and
// centred, so bars of the stage colour fill the rest of the window on two opposite sides. Window
// sizes and positions are in one unit (SDL's window coordinates or the drawable's pixels).
class Letterbox {
public:
    Letterbox() = default;
    Letterbox(int screenWidth, int screenHeight, int windowWidth, int windowHeight);

    // Window units per screen pixel.
    double scale() const noexcept { return mScale; }
    // Where the screen lies in the window, in whole units from its top-left corner.
    int x() const noexcept { return mX; }
    int y() const noexcept { return mY; }
    int width() const noexcept { return mWidth; }
    int height() const noexcept { return mHeight; }
    int windowWidth() const noexcept { return mWindowWidth; }
    int windowHeight() const noexcept { return mWindowHeight; }

    // A point of the window in screen pixels (outside the screen where it lies on a bar).
    Point toScreen(double windowX, double windowY) const noexcept;

private:
    double mScale = 1.0;
    int mX = 0;
    int mY = 0;
    int mWidth = 1;
    int mHeight = 1;
    int mWindowWidth = 1;
    int mWindowHeight = 1;
};

}  // namespace platform
