#pragma once

typedef struct _cairo_surface cairo_surface_t;  // as cairo.h declares it

namespace platform {

class BitmapData;

// A Cairo image surface over the pixels of a BitmapData (the same premultiplied ARGB layout), for
// as long as the object lives. The bitmap must outlive it and keep its size.
class CairoSurface {
public:
    explicit CairoSurface(BitmapData& bitmap);
    ~CairoSurface();
    CairoSurface(const CairoSurface&) = delete;
    CairoSurface& operator=(const CairoSurface&) = delete;

    cairo_surface_t* surface() const noexcept { return mSurface; }

private:
    cairo_surface_t* mSurface;
};

}  // namespace platform
