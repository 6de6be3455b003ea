#pragma once

#include <memory>

#include "platform/display/CairoSurface.h"
#include "platform/media/BitmapData.h"

typedef struct _cairo cairo_t;  // as cairo.h declares it

namespace assetgen {

// A transparent picture drawn with Cairo. Drawing is in points: the context is scaled by the
// picture's scale (pixels per point), so one drawing serves every resolution. Fonts are laid out
// without hinting, so the same drawing gives the same pixels on every run.
class Canvas {
public:
    // The textures' scale: pixels = 2 x points.
    static constexpr double TEXTURE_SCALE = 2.0;

    Canvas(int pixelWidth, int pixelHeight, double scale);
    // A texture picture of width x height points (each rounded up to whole pixels).
    static Canvas points(double width, double height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* context() const noexcept { return mContext; }
    double scale() const noexcept { return mScale; }
    // The picture's size in points.
    double width() const noexcept { return mBitmap->width() / mScale; }
    double height() const noexcept { return mBitmap->height() / mScale; }

    // Ends drawing and hands out the pixels; the canvas draws nothing afterwards.
    std::shared_ptr<platform::BitmapData> finish();

private:
    double mScale;
    std::shared_ptr<platform::BitmapData> mBitmap;
    std::unique_ptr<platform::CairoSurface> mSurface;
    cairo_t* mContext;
};

}  // namespace assetgen
