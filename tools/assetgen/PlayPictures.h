#pragma once

#include <vector>

#include "assetgen/Picture.h"

typedef struct _cairo cairo_t;  // as cairo.h declares it

namespace assetgen {

// The pictures of a run: the character, the obstacle block, the arrow buttons, the power-up icons
// and the two clouds. Sizes the play logic relies on are fixed here: the character is 58 x 50
// points around the collision shapes of its origin; the block is 60 x 400 points, a 50-point bar
// with round ends of 60 points diameter centred about 35 points from each end (its collision
// shapes); every icon is at most 60 points wide; the blue cloud tiles edge to edge.
class PlayPictures {
public:
    PlayPictures() = delete;

    static constexpr double CHARACTER_WIDTH = 58.0;
    static constexpr double CHARACTER_HEIGHT = 50.0;

    static void draw(std::vector<Picture>& pictures);
    // The character facing right in a frame of CHARACTER_WIDTH x CHARACTER_HEIGHT points, its
    // origin (the collision centre) at (29, 25): the play texture and the application's icon.
    static void drawCharacter(cairo_t* cairo);
};

}  // namespace assetgen
