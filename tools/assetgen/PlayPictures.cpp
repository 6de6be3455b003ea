/*
 * Draws the play textures, each on its own canvas, and appends ten of them to the caller's list in
 * a fixed order: the character, the block, two arrow buttons, four power-up icons and two clouds.
 * Each picture is painted back to front, one path at a time. A fill or stroke without preserve
 * clears the path, while fillPreserve or a gradient fill with preserve = true keeps the shape for
 * an outline stroke. drawCharacter paints into whatever context it is given, and chicken() frames
 * it at CHARACTER_WIDTH x CHARACTER_HEIGHT so its coordinates match the texture.
 */
#include "assetgen/PlayPictures.h"

#include <cairo.h>

#include <array>
#include <numbers>

#include "assetgen/Canvas.h"
#include "assetgen/Palette.h"
#include "assetgen/Shapes.h"

namespace assetgen {

namespace {

using namespace palette;

Picture chicken() {
    Canvas canvas = Canvas::points(PlayPictures::CHARACTER_WIDTH, PlayPictures::CHARACTER_HEIGHT);
    PlayPictures::drawCharacter(canvas.context());
    return Picture{"character_chicken_body_1", canvas.finish()};
}

// The bar and its two end discs as the collision shapes place them, shrunk by `inset` points.
void blockOutline(cairo_t* c, double inset) {
    // The bar spans x 5 to 55 and y 24.6 to 377.6, and the discs of radius 30 round off its ends.
    // A positive inset shrinks all three shapes by the same amount, so the inner outline leaves an
    // even rim.
    cairo_rectangle(c, 5.0 + inset, 24.6 + inset, 50.0 - 2.0 * inset, 353.0 - 2.0 * inset);
    Shapes::circle(c, 30.0, 35.15, 30.0 - inset);
    Shapes::circle(c, 30.0, 365.0, 30.0 - inset);
}

// Draws an outer ring of radius 21, an inner arc of 234 degrees (0.2 pi to 1.5 pi) and a solid
// centre dot. Each is stroked or filled before the next is built, so each gets its own colour.
void windSwirl(cairo_t* c, double centreY) {
    Shapes::circle(c, 30.0, centreY, 21.0);
    Shapes::stroke(c, WHITE.withAlpha(0.55), 2.5);
    cairo_new_sub_path(c);
    cairo_arc(c, 30.0, centreY, 11.0, 0.2 * std::numbers::pi, 1.5 * std::numbers::pi);
    Shapes::stroke(c, WHITE.withAlpha(0.8), 3.0);
    Shapes::circle(c, 30.0, centreY, 3.5);
    Shapes::fill(c, WHITE);
}

Picture block() {
    Canvas canvas = Canvas::points(60.0, 400.0);
    cairo_t* const c = canvas.context();
    // The bar and the discs overlap, and they are traced in the same direction. Under the winding
    // rule their union fills as one shape, with no holes where they cross.
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
    blockOutline(c, 0.0);
    Shapes::fill(c, CRYSTAL_DARK);
    // The gradient fills the outline inset by 2.5 points, so the dark fill underneath still shows
    // as a rim.
    blockOutline(c, 2.5);
    Shapes::fillLinear(c, 0.0, 0.0, 60.0, 0.0,
                       {{0.0, CRYSTAL_DEEP}, {0.3, CRYSTAL}, {0.6, CRYSTAL_DEEP}, {1.0, CRYSTAL_DARK}});
    cairo_rectangle(c, 15.0, 66.0, 5.0, 268.0);
    Shapes::fill(c, WHITE.withAlpha(0.55));
    // y takes the values 90, 136, 182, 228 and 274, so five diagonals rise from left to right
    // across the bar. All five are built into one path and stroked together.
    for (double y = 90.0; y < 320.0; y += 46.0) {
        cairo_move_to(c, 8.0, y + 14.0);
        cairo_line_to(c, 52.0, y);
    }
    Shapes::stroke(c, CRYSTAL_PALE.withAlpha(0.5), 1.5);
    // The swirls are centred on the two disc centres, at y 35.15 and y 365.
    windSwirl(c, 35.15);
    windSwirl(c, 365.0);
    return Picture{"block_wind_bg", canvas.finish()};
}

void arrowHead(cairo_t* c, double centre, bool up) {
    // For up = true with centre 55, the tip is at (55, 25), the base of the head lies at y 57 and
    // spans x 27 to 83, and the 24-wide shaft runs down to y 81. Setting up = false mirrors the
    // arrow about the centre.
    const double tip = up ? -1.0 : 1.0;
    Shapes::polygon(c, {{centre, centre + tip * 30.0},
                        {centre + 28.0, centre - tip * 2.0},
                        {centre + 12.0, centre - tip * 2.0},
                        {centre + 12.0, centre - tip * 26.0},
                        {centre - 12.0, centre - tip * 26.0},
                        {centre - 12.0, centre - tip * 2.0},
                        {centre - 28.0, centre - tip * 2.0}});
}

Picture arrowButton(const char* name, bool up) {
    constexpr double size = 110.0;
    constexpr double centre = size / 2.0;
    Canvas canvas = Canvas::points(size, size);
    cairo_t* const c = canvas.context();
    Shapes::circle(c, centre, centre, 51.0);
    // The gradient centre sits 14 points left of and 18 points above the middle, with a 70-point
    // reach, so the lit side is the upper left. Preserve keeps the disc so it can take its dark
    // rim.
    Shapes::fillRadial(c, centre - 14.0, centre - 18.0, 70.0,
                       {{0.0, WHITE}, {0.45, CRYSTAL_LIGHT}, {1.0, CRYSTAL_DEEP}}, true);
    Shapes::stroke(c, CRYSTAL_DARK, 4.0);
    Shapes::circle(c, centre, centre, 43.0);
    Shapes::stroke(c, WHITE.withAlpha(0.6), 2.0);
    arrowHead(c, centre, up);
    Shapes::fillPreserve(c, WHITE);
    Shapes::stroke(c, CRYSTAL_DARK, 3.5);
    return Picture{name, canvas.finish()};
}

// An icon of 48 points: a coloured disc with a white symbol drawn by `symbol`.
template <class Symbol>
Picture icon(const char* name, const Colour& light, const Colour& dark, Symbol symbol) {
    Canvas canvas = Canvas::points(48.0, 48.0);
    cairo_t* const c = canvas.context();
    Shapes::circle(c, 24.0, 24.0, 21.5);
    // The lit side is the upper left. The white rim at radius 21.5 and the thin ring at 23 reach
    // 23.75, which stays inside the 24-point half frame.
    Shapes::fillRadial(c, 18.0, 16.0, 30.0, {{0.0, light}, {1.0, dark}}, true);
    Shapes::stroke(c, WHITE, 3.0);
    Shapes::circle(c, 24.0, 24.0, 23.0);
    Shapes::stroke(c, dark, 1.5);
    // The symbol is drawn last so it lies over the disc and rings.
    symbol(c);
    return Picture{name, canvas.finish()};
}

void triangleSymbol(cairo_t* c, bool up) {
    // The up triangle points to y 12 with its base at y 32; the down triangle flips this, with its
    // tip at y 36 and its base at y 16.
    const double tip = up ? 12.0 : 36.0;
    const double base = up ? 32.0 : 16.0;
    Shapes::polygon(c, {{24.0, tip}, {36.0, base}, {12.0, base}});
    Shapes::fill(c, WHITE);
}

void magnetSymbol(cairo_t* c, bool crossed) {
    // Traces an upside-down U: the left leg rises to y 23, a half circle runs over the top through
    // y 14, and the right leg comes down to y 33.
    cairo_move_to(c, 15.0, 33.0);
    cairo_line_to(c, 15.0, 23.0);
    cairo_arc(c, 24.0, 23.0, 9.0, std::numbers::pi, 2.0 * std::numbers::pi);
    cairo_line_to(c, 33.0, 33.0);
    Shapes::stroke(c, WHITE, 6.0);
    // Short coral caps cover the two leg ends. They are drawn after the white stroke so they lie
    // on top of it.
    for (const double x : {15.0, 33.0}) {
        cairo_move_to(c, x, 32.0);
        cairo_line_to(c, x, 34.0);
    }
    Shapes::stroke(c, CORAL, 6.0);
    if (crossed) {
        // The strike runs corner to corner across the symbol, from lower left to upper right.
        cairo_move_to(c, 12.0, 36.0);
        cairo_line_to(c, 36.0, 12.0);
        Shapes::stroke(c, CORAL, 3.5);
    }
}

// A strip tile whose pattern repeats every `width` points, so copies laid edge to edge join.
Picture blueCloud() {
    constexpr double width = 125.0;
    constexpr double height = 56.0;
    constexpr std::array<double, 4> backRadii{17.0, 21.0, 15.0, 19.0};
    constexpr std::array<double, 4> frontRadii{20.0, 14.0, 18.0, 14.0};
    Canvas canvas = Canvas::points(width, height);
    cairo_t* const c = canvas.context();
    for (int k = -1; k <= 4; ++k) {
        // Six back puffs sit a quarter width apart, from x -15.625 to 140.625. Radii are picked by
        // k mod 4, so k = -1 at -15.625 takes radius 19 like k = 3 at 109.375, and k = 4 takes 17
        // like k = 0. Each such pair is 125 points apart, so the left and right edges match.
        Shapes::circle(c, width / 8.0 + k * width / 4.0, 31.0, backRadii[static_cast<std::size_t>((k + 4) % 4)]);
    }
    Shapes::fill(c, CRYSTAL);
    // The front layer is a band along the top plus five puffs at multiples of 31.25. The puffs at
    // x 0 and x 125 both have radius 20, so this layer also matches across the seam.
    cairo_rectangle(c, 0.0, 0.0, width, 27.0);
    for (int k = 0; k <= 4; ++k) {
        Shapes::circle(c, k * width / 4.0, 26.0, frontRadii[static_cast<std::size_t>(k % 4)]);
    }
    // The vertical gradient is clear at the top, reaches full light a quarter of the way down, and
    // turns pale by y 46.
    Shapes::fillLinear(c, 0.0, 0.0, 0.0, 46.0, {{0.0, CRYSTAL_LIGHT.withAlpha(0.0)}, {0.25, CRYSTAL_LIGHT},
                                                 {1.0, CRYSTAL_PALE}});
    return Picture{"scene_blue_cloud", canvas.finish()};
}

Picture littleCloud() {
    Canvas canvas = Canvas::points(80.0, 38.0);
    cairo_t* const c = canvas.context();
    const struct {
        double x, y, r;
    } puffs[] = {{18.0, 24.0, 11.0}, {34.0, 16.0, 13.5}, {51.0, 18.0, 12.0}, {63.0, 25.0, 9.5}, {40.0, 27.0, 10.0}};
    // The same puffs, moved 1.5 points lower and filled flat, form a shadow. The gradient copy
    // drawn next leaves it showing along the bottom.
    for (const auto& puff : puffs) Shapes::circle(c, puff.x, puff.y + 1.5, puff.r);
    Shapes::fill(c, CRYSTAL_LIGHT);
    for (const auto& puff : puffs) Shapes::circle(c, puff.x, puff.y, puff.r);
    Shapes::fillLinear(c, 0.0, 2.0, 0.0, 36.0, {{0.0, WHITE}, {1.0, CRYSTAL_PALE}});
    return Picture{"scene_little_cloud", canvas.finish()};
}

}  // namespace

void PlayPictures::drawCharacter(cairo_t* c) {
    // The parts are drawn back to front. The tail and feet come first so the body covers their
    // inner ends, then the body, wing, beak, cheek, eye and highlight, with the crystal on the
    // head last.
    Shapes::polygon(c, {{13.0, 20.0}, {4.0, 15.0}, {6.0, 24.0}, {3.0, 30.0}, {13.0, 30.0}});
    Shapes::fillPreserve(c, CHICK_SHADE);
    Shapes::stroke(c, INK, 1.4);
    // Each foot is a leg slanting from y 40 down to y 46.5 plus a toe line across its bottom. Both
    // feet go into one path.
    for (const double footX : {27.0, 34.0}) {
        cairo_move_to(c, footX, 40.0);
        cairo_line_to(c, footX - 1.0, 46.5);
        cairo_move_to(c, footX - 3.5, 46.5);
        cairo_line_to(c, footX + 2.0, 46.5);
    }
    Shapes::stroke(c, GOLD_DARK, 1.8);
    Shapes::ellipse(c, 29.0, 26.0, 19.0, 16.5);
    // Preserve lets the body's gradient fill and its ink outline share the same ellipse. The
    // lighter centre sits up and left of the body's centre at (29, 26).
    Shapes::fillRadial(c, 24.0, 18.0, 24.0, {{0.0, Colour::hex(0xFFF8D6)}, {0.6, CHICK}, {1.0, CHICK_SHADE}}, true);
    Shapes::stroke(c, INK, 1.6);
    Shapes::ellipse(c, 24.0, 29.0, 9.5, 6.0);
    Shapes::fillPreserve(c, CHICK_SHADE);
    Shapes::stroke(c, INK, 1.2);
    Shapes::polygon(c, {{46.0, 20.5}, {56.5, 24.5}, {46.0, 29.0}});
    Shapes::fillPreserve(c, GOLD);
    Shapes::stroke(c, INK, 1.3);
    Shapes::circle(c, 41.5, 26.5, 2.6);
    Shapes::fill(c, CORAL.withAlpha(0.45));
    Shapes::circle(c, 39.5, 19.0, 2.7);
    Shapes::fill(c, INK);
    Shapes::circle(c, 40.3, 18.1, 0.9);
    Shapes::fill(c, WHITE);
    Shapes::crystal(c, 30.0, 8.5, 7.0, 11.0);
    Shapes::fillLinear(c, 26.5, 0.0, 33.5, 0.0, {{0.0, CRYSTAL_PALE}, {1.0, CRYSTAL_DEEP}}, true);
    Shapes::stroke(c, CRYSTAL_DARK, 1.2);
}

void PlayPictures::draw(std::vector<Picture>& pictures) {
    pictures.push_back(chicken());
    pictures.push_back(block());
    pictures.push_back(arrowButton("touch_arrow_up", true));
    pictures.push_back(arrowButton("touch_arrow_down", false));
    pictures.push_back(icon("powerup_up", MEADOW_LIGHT, MEADOW_DARK, [](cairo_t* c) { triangleSymbol(c, true); }));
    pictures.push_back(
        icon("powerup_down", CRYSTAL_LIGHT, CRYSTAL_DARK, [](cairo_t* c) { triangleSymbol(c, false); }));
    pictures.push_back(
        icon("powerup_gravity", LAVENDER, LAVENDER_DARK, [](cairo_t* c) { magnetSymbol(c, false); }));
    pictures.push_back(
        icon("powerup_gravity_off", SILVER, SILVER_DARK, [](cairo_t* c) { magnetSymbol(c, true); }));
    pictures.push_back(blueCloud());
    pictures.push_back(littleCloud());
}

}  // namespace assetgen
