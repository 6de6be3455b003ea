/*
 * Wraps a bitmap's pixels as a Cairo ARGB32 image surface, four bytes per pixel in each row.
 */
#include "platform/display/CairoSurface.h"

#include <cairo.h>

#include "platform/media/BitmapData.h"

namespace platform {

CairoSurface::CairoSurface(BitmapData& bitmap)
    : mSurface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap.pixels().data()),
                                                   CAIRO_FORMAT_ARGB32, bitmap.width(), bitmap.height(),
                                                   bitmap.width() * 4)) {}

CairoSurface::~CairoSurface() {
    // Finishing first detaches the surface from the pixels even while a pattern still references
    // it.
    cairo_surface_finish(mSurface);
    cairo_surface_destroy(mSurface);
}

}  // namespace platform
