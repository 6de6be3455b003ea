/*
 * Wraps a transparent bitmap in a Cairo context scaled from points to pixels, until finish returns
 * the bitmap.
 */
#include "assetgen/Canvas.h"

#include <cairo.h>

#include <cmath>

namespace assetgen {

// Initialisation follows declaration order, and this list needs it: the surface wraps the bitmap
// and the context draws on that surface.
Canvas::Canvas(int pixelWidth, int pixelHeight, double scale)
    : mScale(scale),
      mBitmap(std::make_shared<platform::BitmapData>(pixelWidth, pixelHeight, true, 0)),
      mSurface(std::make_unique<platform::CairoSurface>(*mBitmap)),
      mContext(cairo_create(mSurface->surface())) {
    cairo_scale(mContext, scale, scale);
    cairo_set_antialias(mContext, CAIRO_ANTIALIAS_GOOD);
}

Canvas Canvas::points(double width, double height) {
    // Subtracting 1e-9 stops float error from adding a pixel: 343 points give 686 pixels, and
    // 17.25 points give 35.
    return Canvas(static_cast<int>(std::ceil(width * TEXTURE_SCALE - 1e-9)),
                  static_cast<int>(std::ceil(height * TEXTURE_SCALE - 1e-9)), TEXTURE_SCALE);
}

Canvas::~Canvas() {
    if (mContext) cairo_destroy(mContext);
}

std::shared_ptr<platform::BitmapData> Canvas::finish() {
    if (mContext) {
        cairo_destroy(mContext);
        mContext = nullptr;
        cairo_surface_flush(mSurface->surface());
        mSurface.reset();
    }
    return mBitmap;
}

}  // namespace assetgen
