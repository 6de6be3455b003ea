#pragma once

#include <vector>

#include "assetgen/Picture.h"

namespace assetgen {

// The particle textures of the three effects, "pe_tail" (a soft dot), "pe_hit" (a crystal
// shard) and "pe_model_shift" (a twinkle). They are white, so the effects colour them.
class ParticlePictures {
public:
    ParticlePictures() = delete;

    static void draw(std::vector<Picture>& pictures);
};

}  // namespace assetgen
