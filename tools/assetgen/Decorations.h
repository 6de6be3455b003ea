#pragma once

typedef struct _cairo cairo_t;  // as cairo.h declares it

namespace assetgen {

// Small ornaments shared by the scenes, the title and the panels.
class Decorations {
public:
    Decorations() = delete;

    // Three crystals standing on a small mound, `size` points tall, their feet at `bottom`.
    static void crystalCluster(cairo_t* cairo, double centreX, double bottom, double size);
    // A four-pointed twinkle.
    static void sparkle(cairo_t* cairo, double centreX, double centreY, double radius, double alpha);
    // A few blades of grass growing from (x, y).
    static void grassTuft(cairo_t* cairo, double x, double y, double height);
    // A five-petalled flower.
    static void flower(cairo_t* cairo, double centreX, double centreY, double radius, bool blue);
};

}  // namespace assetgen
