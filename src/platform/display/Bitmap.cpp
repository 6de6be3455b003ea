/*
 * Keeps a shared bitmap and a smoothing flag and invalidates the display list only when either
 * actually changes. It draws the pixels by wrapping them in a temporary Cairo surface for a single
 * fill.
 */
#include "platform/display/Bitmap.h"

#include <cairo.h>

#include <utility>

#include "platform/display/CairoSurface.h"

namespace platform {

Bitmap::Bitmap(std::shared_ptr<BitmapData> bitmapData, bool smoothing)
    : mBitmapData(std::move(bitmapData)), mSmoothing(smoothing) {}

void Bitmap::setBitmapData(std::shared_ptr<BitmapData> bitmapData) {
    // Setting the same shared object again changes nothing drawn, so the revision stays put.
    if (bitmapData == mBitmapData) return;
    mBitmapData = std::move(bitmapData);
    invalidate();
}

void Bitmap::setSmoothing(bool smoothing) noexcept {
    if (smoothing == mSmoothing) return;
    mSmoothing = smoothing;
    invalidate();
}

Rectangle Bitmap::contentBounds() const {
    if (!hasPixels()) return {};
    return Rectangle(0.0, 0.0, mBitmapData->width(), mBitmapData->height());
}

void Bitmap::drawContent(cairo_t* cairo) const {
    if (!hasPixels()) return;
    // Cairo only reads the pixels here; the surface is gone before the call returns.
    const CairoSurface source(const_cast<BitmapData&>(*mBitmapData));
    cairo_set_source_surface(cairo, source.surface(), 0.0, 0.0);
    cairo_pattern_set_filter(cairo_get_source(cairo), mSmoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_rectangle(cairo, 0.0, 0.0, mBitmapData->width(), mBitmapData->height());
    cairo_fill(cairo);
    // Drops the source pattern, which still points at the surface that is finished when `source`
    // goes out of scope.
    cairo_set_source_rgba(cairo, 0.0, 0.0, 0.0, 0.0);
}

}  // namespace platform
