/*
 * Paints the landscape back to front on one Cairo context: sky, horizon peaks, three hills and
 * then ornaments, each layer covering the lower part of the one before. Positions are fractions of
 * the layout's sizes, and the scatter hash places the ornaments, so each run draws the same
 * layout.
 */
#include "assetgen/MeadowScene.h"

#include <cairo.h>

#include <cstdint>

#include "assetgen/Decorations.h"
#include "assetgen/Palette.h"
#include "assetgen/Shapes.h"

namespace assetgen {

namespace {

using namespace palette;
using Layout = MeadowScene::Layout;

// A fixed pseudo-random value in [0, 1) for (index, salt): the scatter of ornaments is part of the
// drawing, the same on every run.
double scatter(int index, int salt) {
    // Multiply-and-xorshift mixing of index and salt: the same pair always gives the same value,
    // and different salts give unrelated coordinates for one ornament.
    std::uint32_t value = static_cast<std::uint32_t>(index) * 2654435761u ^ static_cast<std::uint32_t>(salt) * 40503u;
    value ^= value >> 15;
    value *= 2246822519u;
    value ^= value >> 13;
    value *= 3266489917u;
    value ^= value >> 16;
    return static_cast<double>(value) / 4294967296.0;
}

void sky(cairo_t* c, const Layout& l) {
    cairo_rectangle(c, 0.0, 0.0, l.width, l.height);
    Shapes::fillLinear(c, 0.0, 0.0, 0.0, l.horizon, {{0.0, SKY_TOP}, {1.0, SKY_BOTTOM}});
    Shapes::circle(c, l.width * 0.74, l.height * 0.12, l.width * 0.3);
    Shapes::fillRadial(c, l.width * 0.74, l.height * 0.12, l.width * 0.3,
                       {{0.0, WHITE.withAlpha(0.85)}, {0.25, WHITE.withAlpha(0.45)}, {1.0, WHITE.withAlpha(0.0)}});
    for (int index = 0; index < 14; ++index) {
        // Fourteen twinkles in the upper 80% of the sky above the horizon, with radius 2 to 5 and
        // alpha 0.5 to 0.9.
        Decorations::sparkle(c, l.width * scatter(index, 1), l.horizon * 0.8 * scatter(index, 2),
                             2.0 + 3.0 * scatter(index, 3), 0.5 + 0.4 * scatter(index, 4));
    }
}

// A quartz peak: a tall triangle with a lit left face and a shaded right face.
void peak(cairo_t* c, double x, double base, double width, double height, double alpha) {
    // The left half is pale and the right half mid blue, then one outline goes around the whole
    // triangle.
    Shapes::polygon(c, {{x - width / 2.0, base}, {x, base - height}, {x, base}});
    Shapes::fill(c, CRYSTAL_PALE.withAlpha(alpha));
    Shapes::polygon(c, {{x, base}, {x, base - height}, {x + width / 2.0, base}});
    Shapes::fill(c, CRYSTAL.withAlpha(alpha));
    Shapes::polygon(c, {{x - width / 2.0, base}, {x, base - height}, {x + width / 2.0, base}});
    Shapes::stroke(c, CRYSTAL_DEEP.withAlpha(alpha * 0.8), 1.5);
}

void peaks(cairo_t* c, const Layout& l) {
    // Seven faint far peaks come first, then three more opaque ones drawn later so they stand in
    // front; width 501 turns {0.52, 0.2, 0.32} into a peak at x 260.5, 100.2 wide and 160.3 tall.
    const struct {
        double x, width, height, alpha;
    } range[] = {{0.05, 0.22, 0.20, 0.55}, {0.2, 0.18, 0.28, 0.6},  {0.36, 0.24, 0.18, 0.55}, {0.52, 0.2, 0.32, 0.6},
                 {0.68, 0.26, 0.22, 0.55}, {0.83, 0.18, 0.30, 0.6}, {0.97, 0.22, 0.19, 0.55}, {0.28, 0.14, 0.14, 0.8},
                 {0.62, 0.15, 0.16, 0.8},  {0.9, 0.13, 0.12, 0.8}};
    for (const auto& crystal : range) {
        // The feet sit 6 points below the horizon, where the first hill, drawn next, covers them.
        peak(c, l.width * crystal.x, l.horizon + 6.0, l.width * crystal.width, l.width * crystal.height,
             crystal.alpha);
    }
}

// A hill line from the left to the right edge at about `top`, waving by `wave`, filled downward.
void hill(cairo_t* c, const Layout& l, double top, double wave, double phase, const Colour& upper,
          const Colour& lower) {
    // phase moves the left end and the middle control up or down, so hills with similar waves
    // still differ in shape.
    cairo_move_to(c, 0.0, top + wave * phase);
    cairo_curve_to(c, l.width * 0.25, top - wave, l.width * 0.45, top + wave * (1.0 - phase), l.width * 0.6, top);
    cairo_curve_to(c, l.width * 0.75, top - wave * (1.0 + phase), l.width * 0.9, top - wave * 0.2, l.width,
                   top + wave * 0.5);
    cairo_line_to(c, l.width, l.height);
    cairo_line_to(c, 0.0, l.height);
    cairo_close_path(c);
    Shapes::fillLinear(c, 0.0, top - wave, 0.0, l.height, {{0.0, upper}, {1.0, lower}});
}

void ornaments(cairo_t* c, const Layout& l) {
    const double depth = l.height - l.ground;
    for (int index = 0; index < 26; ++index) {
        const double x = l.width * scatter(index, 11);
        // Ornaments fall between 12% and 97% of the way from ground to the bottom edge.
        const double y = l.ground + depth * (0.12 + 0.85 * scatter(index, 12));
        // Indices 0, 3, 6 and so on are flowers, blue when the index is also even (0, 6, 12 and so
        // on); the other 17 are grass tufts.
        if (index % 3 == 0) {
            Decorations::flower(c, x, y, 3.0 + 2.0 * scatter(index, 13), index % 2 == 0);
        } else {
            Decorations::grassTuft(c, x, y, 7.0 + 6.0 * scatter(index, 14));
        }
    }
    Decorations::crystalCluster(c, l.width * 0.1, l.ground + depth * 0.3, 34.0);
    Decorations::crystalCluster(c, l.width * 0.93, l.ground + depth * 0.22, 28.0);
}

}  // namespace

void MeadowScene::draw(cairo_t* cairo, const Layout& layout) {
    sky(cairo, layout);
    peaks(cairo, layout);
    hill(cairo, layout, layout.horizon, 14.0, 0.3, MEADOW_PALE, MEADOW_LIGHT);
    hill(cairo, layout, (layout.horizon + layout.ground) / 2.0, 12.0, 0.8, MEADOW_LIGHT, MEADOW);
    hill(cairo, layout, layout.ground, 10.0, 0.5, MEADOW, MEADOW_DEEP);
    ornaments(cairo, layout);
}

}  // namespace assetgen
