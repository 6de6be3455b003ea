/*
 * Computes the scale, size and centred position of the screen within the window, and maps window
 * points back to screen pixels.
 */
#include "platform/stage/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace platform {

Letterbox::Letterbox(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
    : mWindowWidth(std::max(1, windowWidth)), mWindowHeight(std::max(1, windowHeight)) {
    // Sizes below 1 are raised to 1, so the divisions cannot divide by zero.
    screenWidth = std::max(1, screenWidth);
    screenHeight = std::max(1, screenHeight);
    // For a 320x480 screen in an 800x600 window the scale is min(2.5, 1.25) = 1.25, giving 400x600
    // at x = (800 - 400) / 2 = 200, y = 0.
    mScale = std::min(static_cast<double>(mWindowWidth) / screenWidth,
                      static_cast<double>(mWindowHeight) / screenHeight);
    // The clamp keeps rounding from pushing the size past the window or below one unit.
    mWidth = std::clamp(static_cast<int>(std::lround(screenWidth * mScale)), 1, mWindowWidth);
    mHeight = std::clamp(static_cast<int>(std::lround(screenHeight * mScale)), 1, mWindowHeight);
    mX = (mWindowWidth - mWidth) / 2;
    mY = (mWindowHeight - mHeight) / 2;
}

Point Letterbox::toScreen(double windowX, double windowY) const noexcept {
    // The inverse of the placement: the offset is removed, then the scale is divided out.
    return Point((windowX - mX) / mScale, (windowY - mY) / mScale);
}

}  // namespace platform
