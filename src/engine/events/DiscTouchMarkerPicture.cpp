/*
 * Draws the marker disc once into a texture in the constructor; each createImage shares that one
 * texture, so dispose affects every image made from it.
 */
#include "engine/events/DiscTouchMarkerPicture.h"

#include "engine/core/Vovuvuzo.h"
#include "engine/display/Image.h"
#include "engine/textures/Texture.h"
#include "platform/display/DisplayListRenderer.h"
#include "platform/display/Shape.h"
#include "platform/media/BitmapData.h"
#include "platform/util/NumberConversion.h"

namespace vovuvuzo {

DiscTouchMarkerPicture::DiscTouchMarkerPicture() : mTexture(createTexture()) {}

std::shared_ptr<DisplayObject> DiscTouchMarkerPicture::createImage() {
    auto image = std::make_shared<Image>(mTexture);
    // Texture sizes are in points, so half of them is the disc centre.
    image->setPivotX(mTexture->width() / 2.0);
    image->setPivotY(mTexture->height() / 2.0);
    image->setTouchable(false);
    return image;
}

void DiscTouchMarkerPicture::dispose() {
    mTexture->dispose();
}

std::shared_ptr<Texture> DiscTouchMarkerPicture::createTexture() {
    const double scale = Vovuvuzo::currentContentScaleFactor();
    const double radius = 12.0 * scale;
    const double thickness = 1.5 * scale;
    // At scale 2, radius 24, thickness 3, size 64 and centre 32, the outer ring's stroke reaches
    // 28.5 pixels out, inside the 64-pixel bitmap.
    const int size = platform::toInt32(32.0 * scale);
    const double centre = size / 2.0;

    platform::Shape shape;
    platform::Graphics& graphics = shape.graphics();
    // The outer ring is drawn before beginFill, so it has no fill.
    graphics.lineStyle(thickness, 0x000000, 0.3, false, "normal", "", "", 3);
    graphics.drawCircle(centre, centre, radius + thickness);
    graphics.beginFill(0xFFFFFF, 0.4);
    graphics.lineStyle(thickness, 0xFFFFFF, 1.0);
    graphics.drawCircle(centre, centre, radius);
    graphics.endFill();

    // Starts fully transparent, so only the drawn disc is visible.
    auto bitmap = std::make_shared<platform::BitmapData>(size, size, true, 0);
    platform::DisplayListRenderer::draw(*bitmap, shape);
    return Texture::fromBitmapData(bitmap, false, false, scale, "bgra", false);
}

}  // namespace vovuvuzo
