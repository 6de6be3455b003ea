#include "assetgen/AppIcon.h"

#include <cairo.h>

#include <algorithm>

#include "assetgen/Canvas.h"
#include "assetgen/Palette.h"
#include "assetgen/PlayPictures.h"
#include "assetgen/Shapes.h"

namespace assetgen {

namespace {

using namespace palette;

// The icon is drawn in a square of DESIGN_SIZE points, whatever its pixel size.
constexpr double DESIGN_SIZE = 64.0;
// Below this many pixels the plain bird is drawn.
constexpr int DETAILED_FROM = 48;

void tile(cairo_t* c, double margin) {
    Shapes::roundedRect(c, margin, margin, DESIGN_SIZE - 2.0 * margin, DESIGN_SIZE - 2.0 * margin, 12.0);
}

void hill(cairo_t* c, double top) {
    cairo_move_to(c, 0.0, top + 3.0);
    cairo_curve_to(c, 18.0, top - 4.0, 42.0, top - 2.0, DESIGN_SIZE, top + 1.0);
    cairo_line_to(c, DESIGN_SIZE, DESIGN_SIZE);
    cairo_line_to(c, 0.0, DESIGN_SIZE);
    cairo_close_path(c);
}

void landscape(cairo_t* c, bool detailed) {
    cairo_rectangle(c, 0.0, 0.0, DESIGN_SIZE, DESIGN_SIZE);
    Shapes::fillLinear(c, 0.0, 0.0, 0.0, DESIGN_SIZE, {{0.0, SKY_TOP}, {0.7, SKY_BOTTOM}});
    if (detailed) {
        Shapes::circle(c, 50.0, 13.0, 6.0);
        Shapes::fillRadial(c, 50.0, 13.0, 9.0, {{0.0, WHITE}, {0.6, GOLD.withAlpha(0.6)}, {1.0, GOLD.withAlpha(0.0)}});
    }
    hill(c, 46.0);
    Shapes::fillLinear(c, 0.0, 42.0, 0.0, DESIGN_SIZE, {{0.0, MEADOW_LIGHT}, {1.0, MEADOW_DEEP}});
}

// The play texture's bird, as large as the tile allows, its feet on the hill.
void detailedBird(cairo_t* c) {
    constexpr double scale = 0.92;
    cairo_save(c);
    cairo_translate(c, (DESIGN_SIZE - PlayPictures::CHARACTER_WIDTH * scale) / 2.0, 10.0);
    cairo_scale(c, scale, scale);
    PlayPictures::drawCharacter(c);
    cairo_restore(c);
}

// The bird reduced to what a few pixels show; `pixel` is one pixel in points.
void plainBird(cairo_t* c, double pixel) {
    const double outline = std::max(pixel, 1.6);
    Shapes::crystal(c, 29.0, 13.0, 14.0, 20.0);
    Shapes::fillPreserve(c, CRYSTAL_DEEP);
    Shapes::stroke(c, CRYSTAL_DARK, outline);
    Shapes::polygon(c, {{46.0, 27.0}, {63.0, 36.0}, {46.0, 45.0}});
    Shapes::fillPreserve(c, GOLD);
    Shapes::stroke(c, GOLD_DARK, outline);
    Shapes::ellipse(c, 28.0, 38.0, 22.0, 19.0);
    Shapes::fillPreserve(c, CHICK);
    Shapes::stroke(c, INK, outline);
    Shapes::circle(c, 36.0, 32.0, std::max(3.5, 1.1 * pixel));
    Shapes::fill(c, INK);
}

}  // namespace

std::shared_ptr<platform::BitmapData> AppIcon::draw(int pixels) {
    const double scale = pixels / DESIGN_SIZE;
    Canvas canvas(pixels, pixels, scale);
    cairo_t* const c = canvas.context();
    const double pixel = 1.0 / scale;
    const bool detailed = pixels >= DETAILED_FROM;
    const double border = std::max(pixel, 1.5);
    tile(c, border / 2.0);
    cairo_clip(c);
    landscape(c, detailed);
    if (detailed) {
        detailedBird(c);
    } else {
        plainBird(c, pixel);
    }
    cairo_reset_clip(c);
    tile(c, border / 2.0);
    Shapes::stroke(c, CRYSTAL_DARK, border);
    return canvas.finish();
}

}  // namespace assetgen
