#pragma once

#include <memory>
#include <string_view>

#include "toolkit/boards/YoltCook.h"

namespace vovuvuzo {
class Image;
}  // namespace vovuvuzo

namespace yolt {

// One image whose anchor (the widget's pivot) sits at a chosen fraction of the image's width and
// height, so that a screen can anchor a picture at its left, centre or right and swap it later
// without moving the anchor.
class YoltImage : public YoltCook {
public:
    // Shows getImage of the name and frame (-1: no frame index); nothing for an empty name.
    explicit YoltImage(std::string_view textureName = {}, int frame = -1);

    const std::shared_ptr<vovuvuzo::Image>& img() const noexcept { return mImg; }
    // Replaces (removing and disposing) the image shown; null shows nothing. Setting the image
    // already shown keeps it. Then the pivot becomes the widget's width x hAlignFactor plus the
    // image's pivot x, and likewise for y.
    void setImg(std::shared_ptr<vovuvuzo::Image> value);
    // Stores both factors (0 left/top, 0.5 centre, 1 right/bottom) and anchors the image again.
    void setAlignFactor(double hAlignFactor, double vAlignFactor);
    double hAlignFactor() const noexcept { return mHAlignFactor; }
    double vAlignFactor() const noexcept { return mVAlignFactor; }

    std::string_view className() const noexcept override { return "YoltImage"; }

private:
    std::shared_ptr<vovuvuzo::Image> mImg;
    double mHAlignFactor = 0.0;
    double mVAlignFactor = 0.0;
};

}  // namespace yolt
