/*
 * Wraps cairo's path building and painting in small helpers that every picture uses. The path
 * helpers only add sub-paths to the current path, so callers may combine several shapes before
 * painting once. fill, stroke and the gradient fills without preserve clear the path, while
 * fillPreserve and preserve = true keep it for an outline stroke. Colours reach cairo as RGBA
 * components, and each gradient pattern lives for a single fill.
 */
#include "assetgen/Shapes.h"

#include <cairo.h>

#include <cmath>
#include <numbers>

namespace assetgen {

namespace {

void setColour(cairo_t* cairo, const Colour& colour) {
    cairo_set_source_rgba(cairo, colour.red, colour.green, colour.blue, colour.alpha);
}

void addStops(cairo_pattern_t* pattern, std::initializer_list<Shapes::Stop> stops) {
    for (const auto& [offset, colour] : stops) {
        cairo_pattern_add_color_stop_rgba(pattern, offset, colour.red, colour.green, colour.blue, colour.alpha);
    }
}

// cairo_set_source keeps its own reference to the pattern, so releasing the pattern here, after
// the fill, means it never outlives the call.
void fillWith(cairo_t* cairo, cairo_pattern_t* pattern, bool preserve) {
    cairo_set_source(cairo, pattern);
    if (preserve) {
        cairo_fill_preserve(cairo);
    } else {
        cairo_fill(cairo);
    }
    cairo_pattern_destroy(pattern);
}

}  // namespace

// Traces the corners clockwise, starting at the top right. Each cairo_arc joins the previous arc's
// end with a straight line, which forms the four edges. The new sub-path stops the shape from
// joining whatever was built before it.
void Shapes::roundedRect(cairo_t* cairo, double x, double y, double width, double height, double radius) {
    constexpr double quarter = std::numbers::pi / 2.0;
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, x + width - radius, y + radius, radius, -quarter, 0.0);
    cairo_arc(cairo, x + width - radius, y + height - radius, radius, 0.0, quarter);
    cairo_arc(cairo, x + radius, y + height - radius, radius, quarter, 2.0 * quarter);
    cairo_arc(cairo, x + radius, y + radius, radius, 2.0 * quarter, 3.0 * quarter);
    cairo_close_path(cairo);
}

// Starting a new sub-path keeps several circles in one path apart instead of linking them with
// lines, so callers can add many circles and fill them once.
void Shapes::circle(cairo_t* cairo, double centreX, double centreY, double radius) {
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, centreX, centreY, radius, 0.0, 2.0 * std::numbers::pi);
    cairo_close_path(cairo);
}

// The unit circle is built in a scaled frame, and the state is restored at once. cairo keeps the
// path in device space, so the ellipse remains while a later stroke uses an unscaled line width.
void Shapes::ellipse(cairo_t* cairo, double centreX, double centreY, double radiusX, double radiusY) {
    cairo_save(cairo);
    cairo_translate(cairo, centreX, centreY);
    cairo_scale(cairo, radiusX, radiusY);
    circle(cairo, 0.0, 0.0, 1.0);
    cairo_restore(cairo);
}

void Shapes::polygon(cairo_t* cairo, std::initializer_list<std::pair<double, double>> points) {
    cairo_new_sub_path(cairo);
    // After cairo_new_sub_path there is no current point, so the first cairo_line_to acts as a
    // move and the first point joins nothing earlier.
    for (const auto& [x, y] : points) cairo_line_to(cairo, x, y);
    cairo_close_path(cairo);
}

void Shapes::star(cairo_t* cairo, double centreX, double centreY, double outerRadius, double innerRadius, int tips) {
    cairo_new_sub_path(cairo);
    // Corners alternate between the outer and inner radius, pi / tips apart, starting at -pi/2.
    // Since y grows downward, that start is straight up. For 5 tips this gives 10 corners, 36
    // degrees apart.
    for (int corner = 0; corner < tips * 2; ++corner) {
        const double angle = -std::numbers::pi / 2.0 + corner * std::numbers::pi / tips;
        const double radius = corner % 2 == 0 ? outerRadius : innerRadius;
        cairo_line_to(cairo, centreX + radius * std::cos(angle), centreY + radius * std::sin(angle));
    }
    cairo_close_path(cairo);
}

void Shapes::crystal(cairo_t* cairo, double centreX, double centreY, double width, double height) {
    const double halfWidth = width / 2.0;
    const double halfHeight = height / 2.0;
    // The side edges reach 45% of the half height above and below the centre. For width 8 and
    // height 15, the shoulders sit 3.375 from the centre and the points 7.5.
    const double shoulder = halfHeight * 0.45;
    polygon(cairo, {{centreX, centreY - halfHeight},
                    {centreX + halfWidth, centreY - shoulder},
                    {centreX + halfWidth, centreY + shoulder},
                    {centreX, centreY + halfHeight},
                    {centreX - halfWidth, centreY + shoulder},
                    {centreX - halfWidth, centreY - shoulder}});
}

void Shapes::fill(cairo_t* cairo, const Colour& colour) {
    setColour(cairo, colour);
    cairo_fill(cairo);
}

void Shapes::fillPreserve(cairo_t* cairo, const Colour& colour) {
    setColour(cairo, colour);
    cairo_fill_preserve(cairo);
}

void Shapes::stroke(cairo_t* cairo, const Colour& colour, double width) {
    setColour(cairo, colour);
    cairo_set_line_width(cairo, width);
    // Colour, width, join and cap are set on the context on every call and stay set afterwards, so
    // each stroke gets round ends whatever came before.
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cairo);
}

void Shapes::fillLinear(cairo_t* cairo, double x0, double y0, double x1, double y1, std::initializer_list<Stop> stops,
                        bool preserve) {
    cairo_pattern_t* const pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    addStops(pattern, stops);
    fillWith(cairo, pattern, preserve);
}

void Shapes::fillRadial(cairo_t* cairo, double x, double y, double radius, std::initializer_list<Stop> stops,
                        bool preserve) {
    // Both circles share the centre, and the inner one has radius 0. So offset 0 is the centre
    // point and offset 1 is the given radius.
    cairo_pattern_t* const pattern = cairo_pattern_create_radial(x, y, 0.0, x, y, radius);
    addStops(pattern, stops);
    fillWith(cairo, pattern, preserve);
}

}  // namespace assetgen
