/*
 * Draws the three white particle textures, each on its own small canvas, and appends them in a
 * fixed order to the caller's list. Each helper builds a path, fills it with a gradient whose
 * alpha falls outward or across the shape, and hands the finished canvas over under its texture
 * name.
 */
#include "assetgen/ParticlePictures.h"

#include "assetgen/Canvas.h"
#include "assetgen/Decorations.h"
#include "assetgen/Palette.h"
#include "assetgen/Shapes.h"

namespace assetgen {

namespace {

using namespace palette;

Picture softDot() {
    Canvas canvas = Canvas::points(12.0, 12.0);
    Shapes::circle(canvas.context(), 6.0, 6.0, 6.0);
    // The alpha falls from opaque at the centre to 0.7 at 45% of the radius and to clear at the
    // rim, so the dot has no hard edge.
    Shapes::fillRadial(canvas.context(), 6.0, 6.0, 6.0,
                       {{0.0, WHITE}, {0.45, WHITE.withAlpha(0.7)}, {1.0, WHITE.withAlpha(0.0)}});
    return Picture{"pe_tail", canvas.finish()};
}

Picture shard() {
    Canvas canvas = Canvas::points(16.0, 16.0);
    // The crystal is 8 wide and 15 tall around the middle of the 16-point frame, so its points sit
    // half a point inside the top and bottom edges.
    Shapes::crystal(canvas.context(), 8.0, 8.0, 8.0, 15.0);
    Shapes::fillLinear(canvas.context(), 4.0, 0.0, 12.0, 0.0, {{0.0, WHITE}, {1.0, WHITE.withAlpha(0.6)}});
    return Picture{"pe_hit", canvas.finish()};
}

Picture twinkle() {
    Canvas canvas = Canvas::points(16.0, 16.0);
    Shapes::circle(canvas.context(), 8.0, 8.0, 4.0);
    Shapes::fillRadial(canvas.context(), 8.0, 8.0, 4.0, {{0.0, WHITE.withAlpha(0.8)}, {1.0, WHITE.withAlpha(0.0)}});
    // The sparkle is drawn after the glow is filled, so it lies on top of it.
    Decorations::sparkle(canvas.context(), 8.0, 8.0, 8.0, 1.0);
    return Picture{"pe_model_shift", canvas.finish()};
}

}  // namespace

void ParticlePictures::draw(std::vector<Picture>& pictures) {
    pictures.push_back(softDot());
    pictures.push_back(shard());
    pictures.push_back(twinkle());
}

}  // namespace assetgen
