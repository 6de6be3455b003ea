#pragma once

#include "engine/textures/Texture.h"

namespace testsupport {

// A root texture of a given size in points without GPU memory, for logic that only reads sizes.
class SizedTexture : public vovuvuzo::Texture {
public:
    SizedTexture(double width, double height, double scale = 1.0, bool premultipliedAlpha = true)
        : mWidth(width), mHeight(height), mScale(scale), mPremultipliedAlpha(premultipliedAlpha) {}

    double width() const noexcept override { return mWidth; }
    double height() const noexcept override { return mHeight; }
    double scale() const noexcept override { return mScale; }
    bool premultipliedAlpha() const noexcept override { return mPremultipliedAlpha; }

private:
    double mWidth;
    double mHeight;
    double mScale;
    bool mPremultipliedAlpha;
};

}  // namespace testsupport
