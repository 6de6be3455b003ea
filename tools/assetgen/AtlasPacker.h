#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assetgen/Picture.h"
#include "platform/media/BitmapData.h"

namespace assetgen {

// One region of an atlas page, in pixels.
struct AtlasRegion {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One atlas picture and the regions cut from it.
struct AtlasPage {
    std::string name;  // file base name of the picture and of its description
    std::shared_ptr<platform::BitmapData> bitmap;
    std::vector<AtlasRegion> regions;

    // The atlas description the asset manager reads (root "TextureAtlas", regions sorted by name).
    std::string xml() const;
};

// Packs pictures into atlas pages of at most MAX_SIDE x MAX_SIDE pixels: pictures are taken
// tallest first (then widest, then by name, so the result depends on the pictures alone) and each
// goes to the first page with room, at the lowest free place there (leftmost among equals). Pages
// are powers of two on both sides, as the GPU textures they become, so loading uploads them
// without first copying them into a larger picture. Every region keeps EXTRUDE pixels
// around it filled with copies of its own edge pixels, so filtering at a region's border never
// samples a neighbour and tiling pictures show no seams.
class AtlasPacker {
public:
    static constexpr int MAX_SIDE = 2048;
    static constexpr int EXTRUDE = 2;

    AtlasPacker() = delete;

    // Pages are named pagePrefix followed by 1, 2, ... Throws std::invalid_argument for a picture
    // that does not fit on a page.
    static std::vector<AtlasPage> pack(std::vector<Picture> pictures, std::string_view pagePrefix);

    // The smallest power of two not below the size.
    static int powerOfTwo(int size) noexcept;
};

}  // namespace assetgen
