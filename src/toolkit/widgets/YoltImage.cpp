/*
 * Holds one image child and keeps the widget's pivot at the chosen fractions of its size.
 * setAlignFactor runs setImg again on the current image to recompute the pivot.
 */
#include "toolkit/widgets/YoltImage.h"

#include <utility>

#include "engine/display/Image.h"
#include "toolkit/textures/TextureNaming.h"

namespace yolt {

YoltImage::YoltImage(std::string_view textureName, int frame) {
    if (!textureName.empty()) setImg(getImage(textureName, frame));
}

void YoltImage::setImg(std::shared_ptr<vovuvuzo::Image> value) {
    if (mImg && mImg != value) {
        removeChild(mImg, true);
        mImg.reset();
    }
    // With null, the old image is gone and the pivot stays where it was.
    if (!value) return;
    mImg = std::move(value);
    addChild(mImg);
    // For example, a widget 100 wide whose image pivot is 0 gets pivot x 50 with factor 0.5.
    setPivotX(width() * mHAlignFactor + mImg->pivotX());
    setPivotY(height() * mVAlignFactor + mImg->pivotY());
}

void YoltImage::setAlignFactor(double hAlignFactor, double vAlignFactor) {
    mHAlignFactor = hAlignFactor;
    mVAlignFactor = vAlignFactor;
    setImg(mImg);
}

}  // namespace yolt
