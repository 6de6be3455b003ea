#pragma once

#include <initializer_list>
#include <utility>

#include "assetgen/Colour.h"

typedef struct _cairo cairo_t;  // as cairo.h declares it

namespace assetgen {

// Paths and paints the pictures are made of, in the current units of the context (points).
class Shapes {
public:
    using Stop = std::pair<double, Colour>;

    Shapes() = delete;

    static void roundedRect(cairo_t* cairo, double x, double y, double width, double height, double radius);
    static void circle(cairo_t* cairo, double centreX, double centreY, double radius);
    static void ellipse(cairo_t* cairo, double centreX, double centreY, double radiusX, double radiusY);
    // A closed polygon through the points.
    static void polygon(cairo_t* cairo, std::initializer_list<std::pair<double, double>> points);
    // A star of `tips` points between the two radii, the first tip straight up.
    static void star(cairo_t* cairo, double centreX, double centreY, double outerRadius, double innerRadius, int tips);
    // An upright crystal: a hexagon with pointed top and bottom, width x height around its centre.
    static void crystal(cairo_t* cairo, double centreX, double centreY, double width, double height);

    static void fill(cairo_t* cairo, const Colour& colour);
    static void fillPreserve(cairo_t* cairo, const Colour& colour);
    static void stroke(cairo_t* cairo, const Colour& colour, double width);
    // Fills with a linear gradient from (x0, y0) to (x1, y1) through the stops (offsets 0 to 1).
    static void fillLinear(cairo_t* cairo, double x0, double y0, double x1, double y1,
                           std::initializer_list<Stop> stops, bool preserve = false);
    // Fills with a radial gradient around (x, y) out to the radius.
    static void fillRadial(cairo_t* cairo, double x, double y, double radius, std::initializer_list<Stop> stops,
                           bool preserve = false);
};

}  // namespace assetgen
