#pragma once

#include <vector>

#include "assetgen/Picture.h"

namespace assetgen {

// The pictures of the panels that carry no words: the end panel's card and tray, the tier glow,
// the lost-tier and new-record badges, and the buttons (icons, no text, so one picture serves both
// languages).
class PanelPictures {
public:
    PanelPictures() = delete;

    static void draw(std::vector<Picture>& pictures);
};

}  // namespace assetgen
