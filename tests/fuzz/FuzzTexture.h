#pragma once

#include "engine/textures/Texture.h"

namespace fuzzsupport {

// A 256 x 256 point texture of the given scale without GPU memory.
class FuzzTexture : public vovuvuzo::Texture {
public:
    explicit FuzzTexture(double scale) : mScale(scale) {}
    double width() const noexcept override { return 256; }
    double height() const noexcept override { return 256; }
    double scale() const noexcept override { return mScale; }

private:
    double mScale;
};

}  // namespace fuzzsupport
