#pragma once

typedef struct _cairo cairo_t;  // as cairo.h declares it

namespace assetgen {

// The game's landscape: a pale crystal-blue sky with a soft sun and twinkles, a range of quartz
// peaks on the horizon, and rolling meadow hills in front, dotted with crystals, grass and flowers.
// Everything is placed relative to the width, so one drawing serves the backgrounds (501 points
// wide, of which the middle 375 show on phones) and the launch pictures.
class MeadowScene {
public:
    struct Layout {
        double width = 0.0;
        double height = 0.0;
        double horizon = 0.0;  // y of the peaks' feet and of the far hills
        double ground = 0.0;   // y of the front meadow's top
    };

    MeadowScene() = delete;

    static void draw(cairo_t* cairo, const Layout& layout);
};

}  // namespace assetgen
