#include "platform/stage/Letterbox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

Letterbox::Letterbox(int screenWidth, int screenHeight, int windowWidth, int windowHeight)
    : Letterbox(screenWidth, screenHeight, windowWidth, windowHeight, std::numeric_limits<int>::max(),
                std::numeric_limits<int>::max()) {}

Letterbox::Letterbox(int screenWidth, int screenHeight, int windowWidth, int windowHeight, int largestWidth,
                     int largestHeight)
    : mWindowWidth(std::max(1, windowWidth)), mWindowHeight(std::max(1, windowHeight)) {
    screenWidth = std::max(1, screenWidth);
    screenHeight = std::max(1, screenHeight);
    const int areaWidth = std::clamp(largestWidth, 1, mWindowWidth);
    const int areaHeight = std::clamp(largestHeight, 1, mWindowHeight);
    mScale = std::min(static_cast<double>(areaWidth) / screenWidth, static_cast<double>(areaHeight) / screenHeight);
    mWidth = std::clamp(static_cast<int>(std::lround(screenWidth * mScale)), 1, areaWidth);
    mHeight = std::clamp(static_cast<int>(std::lround(screenHeight * mScale)), 1, areaHeight);
    mX = (mWindowWidth - mWidth) / 2;
    mY = (mWindowHeight - mHeight) / 2;
}

Point Letterbox::toScreen(double windowX, double windowY) const noexcept {
    return Point((windowX - mX) / mScale, (windowY - mY) / mScale);
}

}  // namespace platform
