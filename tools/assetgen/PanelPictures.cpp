/*
 * Draws the panels' backgrounds, badges and buttons, each on its own point-sized Canvas, and
 * collects them under fixed names. The cards share drawPanelCard and headerSparkles. The buttons
 * share pillButton, which draws the pill, moves the origin into it and then calls a symbol
 * function, so symbols use coordinates around 0. draw fixes the order of the 15 pictures.
 */
#include "assetgen/PanelPictures.h"

#include <cairo.h>

#include <numbers>
#include <tuple>
#include <utility>

#include "assetgen/Canvas.h"
#include "assetgen/Decorations.h"
#include "assetgen/Palette.h"
#include "assetgen/Shapes.h"
#include "assetgen/TextPainter.h"

namespace assetgen {

namespace {

using namespace palette;

// How far the meadow at a card's foot rises above its bottom edge, from left to right: where its
// edge starts, its curve's two control points and where it ends.
struct MeadowRise {
    // All four values are points above the card's bottom edge.
    double left;
    double firstControl;
    double secondControl;
    double right;
};

// A panel's card, drawn over the whole of a canvas of its size: a rounded white-to-pale body with a
// deep rim, the crystal header band and the meadow along its foot.
void drawPanelCard(cairo_t* c, double width, double height, const MeadowRise& meadow) {
    // An inset of 3 with a 5-point rim keeps the stroke's outer half inside the canvas, 0.5 points
    // from its edge.
    Shapes::roundedRect(c, 3.0, 3.0, width - 6.0, height - 6.0, 22.0);
    Shapes::fillLinear(c, 0.0, 0.0, 0.0, height, {{0.0, WHITE}, {1.0, CRYSTAL_PALE}}, true);
    Shapes::stroke(c, CRYSTAL_DEEP, 5.0);
    cairo_save(c);
    // The clip follows the rim's inner edge, with an inset of 3 + 2.5 = 5.5 and a radius of 22 −
    // 2.5 = 19.5, so the band and meadow never paint over the rim.
    Shapes::roundedRect(c, 5.5, 5.5, width - 11.0, height - 11.0, 19.5);
    cairo_clip(c);
    // A 62-point header band; the clip rounds its top corners.
    cairo_rectangle(c, 0.0, 0.0, width, 62.0);
    Shapes::fillLinear(c, 0.0, 0.0, 0.0, 62.0, {{0.0, CRYSTAL}, {1.0, CRYSTAL_LIGHT}});
    cairo_move_to(c, 0.0, height - meadow.left);
    cairo_curve_to(c, width * 0.3, height - meadow.firstControl, width * 0.6, height - meadow.secondControl, width,
                   height - meadow.right);
    cairo_line_to(c, width, height);
    cairo_line_to(c, 0.0, height);
    cairo_close_path(c);
    Shapes::fill(c, MEADOW_PALE);
    // Drops the clip so later drawing reaches the whole canvas.
    cairo_restore(c);
}

// The sparkles at both ends of a card's header band.
void headerSparkles(cairo_t* c, double width) {
    // y 31 is the middle of the 62-point header band.
    Decorations::sparkle(c, 26.0, 31.0, 9.0, 0.9);
    Decorations::sparkle(c, width - 26.0, 31.0, 9.0, 0.9);
}

Picture endCard() {
    constexpr double width = 343.0;
    constexpr double height = 420.0;
    Canvas canvas = Canvas::points(width, height);
    cairo_t* const c = canvas.context();
    drawPanelCard(c, width, height, MeadowRise{40.0, 62.0, 26.0, 50.0});
    // Two divider lines, 36 points in from each side, stroked together.
    for (const double y : {136.0, 290.0}) {
        cairo_move_to(c, 36.0, y);
        cairo_line_to(c, width - 36.0, y);
    }
    Shapes::stroke(c, CRYSTAL_LIGHT, 1.5);
    headerSparkles(c, width);
    return Picture{"GameEndPanel_BG", canvas.finish()};
}

// The leaderboard's card: the end card's colours and header band, with room for ten rows.
Picture leaderboardCard() {
    constexpr double width = 343.0;
    constexpr double height = 500.0;
    Canvas canvas = Canvas::points(width, height);
    drawPanelCard(canvas.context(), width, height, MeadowRise{30.0, 46.0, 18.0, 38.0});
    headerSparkles(canvas.context(), width);
    return Picture{"LeaderboardPanel_BG", canvas.finish()};
}

Picture endTray() {
    constexpr double width = 343.0;
    constexpr double height = 104.0;
    Canvas canvas = Canvas::points(width, height);
    cairo_t* const c = canvas.context();
    Shapes::roundedRect(c, 2.5, 2.5, width - 5.0, height - 5.0, 20.0);
    Shapes::fillLinear(c, 0.0, 0.0, 0.0, height, {{0.0, MEADOW_PALE}, {1.0, MEADOW_LIGHT}}, true);
    Shapes::stroke(c, MEADOW_DEEP, 4.0);
    // Three tufts rising from 8 points above the bottom edge.
    for (const double x : {22.0, 172.0, 320.0}) Decorations::grassTuft(c, x, height - 8.0, 12.0);
    return Picture{"GameEndPanel_BG_add", canvas.finish()};
}

Picture tierGlow() {
    Canvas canvas = Canvas::points(300.0, 64.0);
    cairo_t* const c = canvas.context();
    cairo_save(c);
    // Translating to the centre and scaling by the half sizes turns the unit circle into an
    // ellipse that fills the 300 × 64 canvas.
    cairo_translate(c, 150.0, 32.0);
    cairo_scale(c, 150.0, 32.0);
    Shapes::circle(c, 0.0, 0.0, 1.0);
    Shapes::fillRadial(c, 0.0, 0.0, 1.0, {{0.0, GOLD.withAlpha(0.55)}, {0.6, GOLD.withAlpha(0.25)},
                                           {1.0, GOLD.withAlpha(0.0)}});
    // Restored before the sparkles so the scale does not stretch them.
    cairo_restore(c);
    for (const auto& [x, y, r] : {std::tuple{30.0, 20.0, 7.0}, std::tuple{270.0, 42.0, 8.0},
                                  std::tuple{248.0, 14.0, 5.0}, std::tuple{54.0, 46.0, 5.0}}) {
        Decorations::sparkle(c, x, y, r, 0.95);
    }
    return Picture{"GameEndPanel_rate_play_glow", canvas.finish()};
}

Picture lostTierBadge() {
    Canvas canvas = Canvas::points(40.0, 28.0);
    cairo_t* const c = canvas.context();
    Shapes::roundedRect(c, 1.5, 1.5, 37.0, 25.0, 9.0);
    Shapes::fillPreserve(c, CORAL);
    Shapes::stroke(c, CORAL_DARK, 2.0);
    // A white downward triangle on the coral badge.
    Shapes::polygon(c, {{12.0, 9.0}, {28.0, 9.0}, {20.0, 20.0}});
    Shapes::fill(c, WHITE);
    return Picture{"GameEndPanel_rate_play_down_label", canvas.finish()};
}

Picture newRecordBadge() {
    Canvas canvas = Canvas::points(56.0, 38.0);
    cairo_t* const c = canvas.context();
    // Twelve points with an inner radius close to the outer one give a scalloped seal rather than
    // a spiky star.
    Shapes::star(c, 28.0, 19.0, 18.0, 14.0, 12);
    Shapes::fillPreserve(c, GOLD);
    Shapes::stroke(c, GOLD_DARK, 2.0);
    const TextStyle style{false, 10.5, true, WHITE, CORAL_DARK, 2.4};
    TextPainter::drawCentred(c, "NEW", style, 28.0, 19.0);
    return Picture{"tip_new_record", canvas.finish()};
}

// A pill-shaped button of the given size and colours with `symbol` drawn in its middle.
template <class Symbol>
Picture pillButton(const char* name, double width, double height, const Colour& light, const Colour& dark,
                   Symbol symbol) {
    Canvas canvas = Canvas::points(width, height);
    cairo_t* const c = canvas.context();
    // The dark base sits 2.5 points lower than the body drawn next, so it shows as a shadow along
    // the bottom.
    Shapes::roundedRect(c, 2.5, 4.5, width - 5.0, height - 7.0, (height - 7.0) / 2.0);
    Shapes::fill(c, dark);
    // A radius of half the body height makes both ends semicircles: a 200 × 76 button gets a 195 ×
    // 69 body with radius 34.5.
    Shapes::roundedRect(c, 2.5, 2.0, width - 5.0, height - 7.0, (height - 7.0) / 2.0);
    Shapes::fillLinear(c, 0.0, 2.0, 0.0, height - 5.0, {{0.0, light}, {1.0, dark}}, true);
    Shapes::stroke(c, dark, 2.5);
    // A translucent highlight over about the top third of the body.
    Shapes::roundedRect(c, 10.0, 6.0, width - 20.0, (height - 7.0) * 0.32, (height - 7.0) * 0.16);
    Shapes::fill(c, WHITE.withAlpha(0.35));
    // Symbols are drawn around this origin, horizontally centred on the pill.
    cairo_translate(c, width / 2.0, (height - 5.0) / 2.0);
    symbol(c);
    return Picture{name, canvas.finish()};
}

void playSymbol(cairo_t* c, double size) {
    Shapes::polygon(c, {{-size * 0.4, -size * 0.5}, {size * 0.55, 0.0}, {-size * 0.4, size * 0.5}});
    Shapes::fillPreserve(c, WHITE);
    Shapes::stroke(c, INK.withAlpha(0.35), 1.5);
}

void restartSymbol(cairo_t* c) {
    // Starts a fresh sub-path so that no line joins the current point to the arc's start.
    cairo_new_sub_path(c);
    // The arc runs from −0.35π to 1.45π, leaving a 0.2π gap near the top where the arrowhead goes.
    cairo_arc(c, 0.0, 0.0, 14.0, -0.35 * std::numbers::pi, 1.45 * std::numbers::pi);
    Shapes::stroke(c, WHITE, 5.5);
    Shapes::polygon(c, {{4.0, -21.0}, {16.0, -12.5}, {3.0, -5.5}});
    Shapes::fill(c, WHITE);
}

void shareSymbol(cairo_t* c) {
    cairo_move_to(c, 8.0, -9.0);
    cairo_line_to(c, -8.0, 0.0);
    cairo_line_to(c, 8.0, 9.0);
    Shapes::stroke(c, WHITE, 3.0);
    // Three node dots on the line ends, filled with one call.
    for (const auto& [x, y] : {std::pair{8.0, -9.0}, std::pair{-8.0, 0.0}, std::pair{8.0, 9.0}}) {
        Shapes::circle(c, x, y, 4.5);
    }
    Shapes::fill(c, WHITE);
}

void houseSymbol(cairo_t* c) {
    // A house outline with the roof peak at the top, the eaves at y 0 and a door notch between x
    // −3 and 3.
    Shapes::polygon(c, {{0.0, -13.0}, {14.0, 0.0}, {9.0, 0.0}, {9.0, 11.0}, {3.0, 11.0}, {3.0, 3.0}, {-3.0, 3.0},
                        {-3.0, 11.0}, {-9.0, 11.0}, {-9.0, 0.0}, {-14.0, 0.0}});
    Shapes::fill(c, WHITE);
}

void podiumSymbol(cairo_t* c) {
    // Three podium steps with the middle one tallest, topped by a small gold star.
    cairo_rectangle(c, -5.0, -8.0, 10.0, 19.0);
    cairo_rectangle(c, -15.0, -1.0, 10.0, 12.0);
    cairo_rectangle(c, 5.0, 3.0, 10.0, 8.0);
    Shapes::fill(c, WHITE);
    Shapes::star(c, 0.0, -14.0, 4.5, 2.0, 5);
    Shapes::fill(c, GOLD);
}

void closeSymbol(cairo_t* c) {
    cairo_move_to(c, -9.0, -9.0);
    cairo_line_to(c, 9.0, 9.0);
    cairo_move_to(c, 9.0, -9.0);
    cairo_line_to(c, -9.0, 9.0);
    // Round caps are set before the stroke that draws both crossing lines.
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    Shapes::stroke(c, WHITE, 5.0);
}

void groupSymbol(cairo_t* c) {
    for (const double x : {-6.5, 6.5}) {
        Shapes::circle(c, x, -6.0, 5.0);
        cairo_new_sub_path(c);
        // From π to 2π the arc passes over the top, since y grows downward; closing it gives a
        // flat-bottomed body under each head.
        cairo_arc(c, x, 10.0, 8.5, std::numbers::pi, 2.0 * std::numbers::pi);
        cairo_close_path(c);
    }
    Shapes::fill(c, WHITE);
}

void rateSparkles(cairo_t* c) {
    // The rate button gets two sparkles at its sides instead of a symbol.
    Decorations::sparkle(c, -46.0, -7.0, 6.0, 0.95);
    Decorations::sparkle(c, 46.0, 6.0, 5.0, 0.95);
}

}  // namespace

void PanelPictures::draw(std::vector<Picture>& pictures) {
    pictures.push_back(endCard());
    pictures.push_back(endTray());
    pictures.push_back(leaderboardCard());
    pictures.push_back(tierGlow());
    pictures.push_back(lostTierBadge());
    pictures.push_back(newRecordBadge());
    // Only the play symbol takes a size, so it is wrapped in a lambda.
    pictures.push_back(pillButton("SplashPanel_btn_play", 200.0, 76.0, CRYSTAL_LIGHT, CRYSTAL_DEEP,
                                  [](cairo_t* c) { playSymbol(c, 34.0); }));
    pictures.push_back(pillButton("GameEndPanel_btn_restart", 170.0, 62.0, MEADOW_LIGHT, MEADOW_DEEP, restartSymbol));
    pictures.push_back(pillButton("btn_play_small", 56.0, 56.0, MEADOW_LIGHT, MEADOW_DEEP,
                                  [](cairo_t* c) { playSymbol(c, 20.0); }));
    pictures.push_back(pillButton("btn_weixin_share", 56.0, 56.0, MEADOW_LIGHT, MEADOW_DEEP, shareSymbol));
    pictures.push_back(pillButton("btn_back", 56.0, 56.0, CRYSTAL_LIGHT, CRYSTAL_DEEP, houseSymbol));
    pictures.push_back(pillButton("btn_gc", 56.0, 56.0, CRYSTAL_LIGHT, CRYSTAL_DEEP, podiumSymbol));
    pictures.push_back(pillButton("btn_qgroup", 56.0, 56.0, CRYSTAL_LIGHT, CRYSTAL_DEEP, groupSymbol));
    pictures.push_back(pillButton("btn_close", 56.0, 56.0, CORAL, CORAL_DARK, closeSymbol));
    pictures.push_back(pillButton("BtnRate_BG", 120.0, 52.0, Colour::hex(0xFFE08A), GOLD_DARK, rateSparkles));
}

}  // namespace assetgen
