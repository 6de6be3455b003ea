/*
 * Draws small ornaments onto a caller's Cairo context, all sizes scaled from one size argument,
 * using Shapes for paths, fills and strokes.
 */
#include "assetgen/Decorations.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

#include "assetgen/Palette.h"
#include "assetgen/Shapes.h"

namespace assetgen {

using namespace palette;

void Decorations::crystalCluster(cairo_t* cairo, double centreX, double bottom, double size) {
    // A flat mound under the crystals' feet, drawn first so the crystals cover it.
    Shapes::ellipse(cairo, centreX, bottom, size * 0.75, size * 0.14);
    Shapes::fill(cairo, MEADOW_DEEP);
    const struct {
        double dx, height, width;
    } crystals[] = {{-0.36, 0.62, 0.26}, {0.36, 0.55, 0.24}, {0.0, 0.95, 0.34}};
    for (const auto& crystal : crystals) {
        const double x = centreX + crystal.dx * size;
        const double height = crystal.height * size;
        const double width = crystal.width * size;
        Shapes::crystal(cairo, x, bottom - height / 2.0, width, height);
        // Both gradient ends share y, so the shading runs left to right across the crystal's
        // width: pale edge, mid tone, deep edge.
        Shapes::fillLinear(cairo, x - width / 2.0, 0.0, x + width / 2.0, 0.0,
                           {{0.0, CRYSTAL_PALE}, {0.5, CRYSTAL}, {1.0, CRYSTAL_DEEP}}, true);
        Shapes::stroke(cairo, CRYSTAL_DARK, size * 0.035);
        cairo_move_to(cairo, x, bottom - height + size * 0.03);
        cairo_line_to(cairo, x, bottom - size * 0.03);
        Shapes::stroke(cairo, WHITE.withAlpha(0.7), size * 0.02);
    }
}

void Decorations::sparkle(cairo_t* cairo, double centreX, double centreY, double radius, double alpha) {
    Shapes::star(cairo, centreX, centreY, radius, radius * 0.28, 4);
    Shapes::fill(cairo, WHITE.withAlpha(alpha));
}

void Decorations::grassTuft(cairo_t* cairo, double x, double y, double height) {
    // Three blades lean left, stand upright and lean right; their paths build up and one stroke
    // draws them all.
    for (const double lean : {-0.45, 0.0, 0.4}) {
        cairo_move_to(cairo, x + lean * height * 0.3, y);
        cairo_curve_to(cairo, x + lean * height * 0.3, y - height * 0.5, x + lean * height, y - height * 0.8,
                       x + lean * height * 1.2, y - height);
    }
    Shapes::stroke(cairo, MEADOW_DARK.withAlpha(0.7), height * 0.12);
}

void Decorations::flower(cairo_t* cairo, double centreX, double centreY, double radius, bool blue) {
    for (int petal = 0; petal < 5; ++petal) {
        // Starting at -π/2 puts the first petal straight up, since Cairo's y grows downward, and
        // the rest follow every 72°; their circles overlap around the centre.
        const double angle = -std::numbers::pi / 2.0 + petal * 2.0 * std::numbers::pi / 5.0;
        Shapes::circle(cairo, centreX + radius * 0.6 * std::cos(angle), centreY + radius * 0.6 * std::sin(angle),
                       radius * 0.45);
    }
    Shapes::fill(cairo, blue ? CRYSTAL_LIGHT : WHITE);
    Shapes::circle(cairo, centreX, centreY, radius * 0.3);
    Shapes::fill(cairo, GOLD);
}

}  // namespace assetgen
