/*
 * Draws content through a list of filters by way of an offscreen ARGB32 image. paint measures the
 * target's scale and a padding that leaves room for every blur and shadow offset, draws the
 * content into the image shifted by that padding, runs each filter in order directly on the
 * premultiplied pixels through Picture, and paints the image back with the offscreen transform
 * undone. The filters copy pixels into per-channel planes of doubles, blur them with box passes,
 * and write them back as bytes, rounded and clamped to 0 to 255.
 */
#include "platform/text/FilterPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <span>

namespace platform {

namespace {

constexpr double MAX_PIXELS = 16777216.0;
// Caps the padding in user units, so many filters with large blurs or distances cannot grow the
// image without bound.
constexpr double MAX_PADDING = 512.0;
// targetScale keeps the measured scale within MIN_SCALE and MAX_SCALE.
constexpr double MIN_SCALE = 0.01;
constexpr double MAX_SCALE = 16.0;

using Surface = std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)>;
using Context = std::unique_ptr<cairo_t, void (*)(cairo_t*)>;

// Premultiplied ARGB pixels of an image surface, row by row.
struct Picture {
    std::span<std::uint32_t> pixels;
    int width;
    int height;
    // Cairo's byte stride divided by 4, since ARGB32 pixels are 4 bytes; a row may hold more
    // pixels than width.
    int stride;  // in pixels

    std::uint32_t& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * stride + x)]; }
};

Picture pictureOf(cairo_surface_t* surface) {
    // Makes pending drawing land in the pixel data before it is read.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
    return Picture{std::span<std::uint32_t>(data, static_cast<std::size_t>(stride * height)), width, height, stride};
}

double targetScale(cairo_t* target) {
    cairo_matrix_t matrix;
    cairo_get_matrix(target, &matrix);
    // The square root of the determinant's magnitude, the geometric mean of both axis scales:
    // scaling by 2 in x and y gives determinant 4 and scale 2, and scaling by 1 and 4 also gives
    // 2.
    const double scale = std::sqrt(std::abs(matrix.xx * matrix.yy - matrix.xy * matrix.yx));
    // A non-finite matrix falls back to 1.
    return std::isfinite(scale) ? std::clamp(scale, MIN_SCALE, MAX_SCALE) : 1.0;
}

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

// One box pass over `count` values `step` apart: each becomes the mean of a window of `size`
// values around it, with transparent values beyond the ends.
void boxPass(std::vector<double>& line, std::vector<double>& scratch, int size) {
    const int count = static_cast<int>(line.size());
    // The window reaches before values to the left and after values to the right; for an even size
    // the extra one lies on the right, so size 4 takes one before and two after.
    const int before = (size - 1) / 2;
    const int after = size - 1 - before;
    double sum = 0.0;
    // Primes the running sum with indices 0 to after - 1; each step then adds the value entering
    // on the right and drops the one leaving on the left, so a step costs the same whatever the
    // size.
    for (int i = 0; i < std::min(after, count); ++i) sum += line[static_cast<std::size_t>(i)];
    for (int i = 0; i < count; ++i) {
        if (i + after < count) sum += line[static_cast<std::size_t>(i + after)];
        if (i - before - 1 >= 0) sum -= line[static_cast<std::size_t>(i - before - 1)];
        // Dividing by the full size, not by the values inside the line, counts missing neighbours
        // as zero: size 3 over 0, 255, 0 gives 85, 85, 85.
        scratch[static_cast<std::size_t>(i)] = sum / size;
    }
    // The result ends in line, and scratch keeps the old values as the buffer for the next pass.
    line.swap(scratch);
}

// Rounds to whole pixels within 1 to 255; a blur of 0 or NaN gives 1, which blurPlanes treats as
// no pass. blurX 4 at scale 2 gives a box of 8.
int boxSize(double blur) { return std::clamp(static_cast<int>(std::lround(finiteOrZero(blur))), 1, 255); }

// Blurs the planes (one value per pixel each) in place, horizontally then vertically.
void blurPlanes(std::vector<std::vector<double>>& planes, int width, int height, int sizeX, int sizeY) {
    std::vector<double> line;
    std::vector<double> scratch;
    for (auto& plane : planes) {
        if (sizeX > 1) {
            line.resize(static_cast<std::size_t>(width));
            scratch.resize(line.size());
            for (int y = 0; y < height; ++y) {
                std::copy_n(plane.begin() + y * width, width, line.begin());
                boxPass(line, scratch, sizeX);
                std::copy(line.begin(), line.end(), plane.begin() + y * width);
            }
        }
        if (sizeY > 1) {
            line.resize(static_cast<std::size_t>(height));
            scratch.resize(line.size());
            for (int x = 0; x < width; ++x) {
                // Each column is copied into line so boxPass works on contiguous values.
                for (int y = 0; y < height; ++y)
                    line[static_cast<std::size_t>(y)] = plane[static_cast<std::size_t>(y * width + x)];
                boxPass(line, scratch, sizeY);
                for (int y = 0; y < height; ++y)
                    plane[static_cast<std::size_t>(y * width + x)] = line[static_cast<std::size_t>(y)];
            }
        }
    }
}

std::vector<std::vector<double>> channels(const Picture& picture, int count) {
    std::vector<std::vector<double>> planes(
        static_cast<std::size_t>(count), std::vector<double>(static_cast<std::size_t>(picture.width * picture.height)));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t pixel = picture.at(x, y);
            for (int c = 0; c < count; ++c) {
                planes[static_cast<std::size_t>(c)][static_cast<std::size_t>(y * picture.width + x)] =
                    static_cast<double>((pixel >> (24 - 8 * c)) & 0xFF);
            }
        }
    }
    return planes;
}

// Rounds to the nearest integer and clamps to one byte, so negative or overflowing values cannot
// spill into the next channel when shifted.
std::uint32_t byte(double value) { return static_cast<std::uint32_t>(std::clamp(std::lround(value), 0L, 255L)); }

void applyBlur(const Picture& picture, const BitmapFilter& filter, double scale) {
    auto planes = channels(picture, 4);
    blurPlanes(planes, picture.width, picture.height, boxSize(filter.blurX * scale), boxSize(filter.blurY * scale));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const auto i = static_cast<std::size_t>(y * picture.width + x);
            const std::uint32_t alpha = byte(planes[0][i]);
            // Colour channels are capped at alpha so the pixel stays valid premultiplied ARGB
            // after rounding.
            picture.at(x, y) = alpha << 24 | std::min(byte(planes[1][i]), alpha) << 16 |
                               std::min(byte(planes[2][i]), alpha) << 8 | std::min(byte(planes[3][i]), alpha);
        }
    }
}

// Drop shadow and glow: the blurred, strengthened shape in the filter's colour below the content.
void applyShadow(const Picture& picture, const BitmapFilter& filter, double scale) {
    // Only alpha is blurred: the shadow's shape is the content's coverage, and its colour comes
    // from the filter.
    auto planes = channels(picture, 1);
    blurPlanes(planes, picture.width, picture.height, boxSize(filter.blurX * scale), boxSize(filter.blurY * scale));
    const std::vector<double>& shape = planes[0];
    const double radians = finiteOrZero(filter.angle) * std::numbers::pi / 180.0;
    // The offset is in device pixels: distance 4 at 45 degrees and scale 1 gives dx = dy =
    // round(2.83) = 3, and since y grows downward the shadow moves right and down.
    const int dx = static_cast<int>(std::lround(finiteOrZero(filter.distance) * std::cos(radians) * scale));
    const int dy = static_cast<int>(std::lround(finiteOrZero(filter.distance) * std::sin(radians) * scale));
    const double strength = std::max(0.0, finiteOrZero(filter.strength));
    const double opacity = std::clamp(finiteOrZero(filter.alpha), 0.0, 1.0);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Reading the shape at (x - dx, y - dy) moves it by (dx, dy); positions that fall
            // outside the picture give no shadow.
            const int sx = x - dx;
            const int sy = y - dy;
            double coverage = 0.0;
            if (sx >= 0 && sy >= 0 && sx < picture.width && sy < picture.height) {
                // Strength scales coverage before it is capped at 1: a blurred alpha of 100 with
                // strength 2 gives 200 / 255, about 0.78.
                coverage = std::min(1.0, shape[static_cast<std::size_t>(sy * picture.width + sx)] / 255.0 * strength);
            }
            const double shadowAlpha = coverage * opacity;
            const std::uint32_t source = picture.at(x, y);
            // The shadow goes under the content and shows only through what the source leaves
            // uncovered, so an opaque source pixel keeps its value.
            const double keep = 1.0 - static_cast<double>(source >> 24) / 255.0;
            std::uint32_t result = byte(static_cast<double>(source >> 24) + 255.0 * shadowAlpha * keep) << 24;
            for (int shift = 16; shift >= 0; shift -= 8) {
                // The filter's colour times the shadow alpha gives the premultiplied shadow
                // channel.
                const double shadow = static_cast<double>((filter.color >> shift) & 0xFF) * shadowAlpha;
                result |= byte(static_cast<double>((source >> shift) & 0xFF) + shadow * keep) << shift;
            }
            picture.at(x, y) = result;
        }
    }
}

double paddingFor(const std::vector<BitmapFilter>& filters) {
    // Starts at 1; each filter adds its larger blur radius plus its offset distance, so a default
    // drop shadow (blur 4, distance 4) gives 9.
    double padding = 1.0;
    for (const BitmapFilter& filter : filters) {
        padding += std::max(std::abs(finiteOrZero(filter.blurX)), std::abs(finiteOrZero(filter.blurY))) +
                   std::abs(finiteOrZero(filter.distance));
    }
    return std::min(std::ceil(padding), MAX_PADDING);
}

}  // namespace

void FilterPainter::paint(cairo_t* target, const std::vector<BitmapFilter>& filters, double width, double height,
                          const Content& content) {
    const double scale = targetScale(target);
    const double padding = paddingFor(filters);
    // Padding is added on both sides in user units, then the total is scaled to device pixels:
    // width 100, padding 9 and scale 2 give 236 pixels.
    const double pixelWidth = std::ceil((finiteOrZero(width) + 2.0 * padding) * scale);
    const double pixelHeight = std::ceil((finiteOrZero(height) + 2.0 * padding) * scale);
    // An empty box or one over MAX_PIXELS draws the content straight onto the target, unfiltered.
    if (pixelWidth < 1.0 || pixelHeight < 1.0 || pixelWidth * pixelHeight > MAX_PIXELS) {
        content(target);
        return;
    }
    const Surface surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pixelWidth), static_cast<int>(pixelHeight)),
        cairo_surface_destroy);
    {
        // The offscreen context lives only in this block, so it is destroyed before its pixels are
        // read.
        const Context offscreen(cairo_create(surface.get()), cairo_destroy);
        // Scaling before translating keeps padding in user units, so the content's box starts
        // padding units in from the image's top-left corner.
        cairo_scale(offscreen.get(), scale, scale);
        cairo_translate(offscreen.get(), padding, padding);
        content(offscreen.get());
    }
    const Picture picture = pictureOf(surface.get());
    for (const BitmapFilter& filter : filters) {
        if (filter.kind == BitmapFilter::Kind::Blur) {
            applyBlur(picture, filter, scale);
        } else {
            applyShadow(picture, filter, scale);
        }
    }
    // Tells cairo the pixels were changed directly, so it does not paint a stale cached copy.
    cairo_surface_mark_dirty(surface.get());
    cairo_save(target);
    // Translating back by the padding and scaling by 1 / scale undoes the offscreen transform, so
    // the padding lies outside the box and one image pixel covers 1 / scale user units.
    cairo_translate(target, -padding, -padding);
    cairo_scale(target, 1.0 / scale, 1.0 / scale);
    cairo_set_source_surface(target, surface.get(), 0.0, 0.0);
    cairo_paint(target);
    cairo_restore(target);
}

}  // namespace platform
