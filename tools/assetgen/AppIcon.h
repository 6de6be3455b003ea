#pragma once

#include <array>
#include <memory>

#include "platform/media/BitmapData.h"

namespace assetgen {

// The application's icon: the bird standing on the meadow under the crystal sky, in a rounded
// square. It is drawn for each pixel size rather than scaled from one picture: from 48 pixels up
// the bird is the play texture's own drawing under the sun; below that a plainer bird (body, eye,
// beak and the crystal on its head, with outlines a whole pixel wide) on a plain sky and hill, so
// that 16 x 16 still shows a yellow bird on green.
class AppIcon {
public:
    // The sizes of the desktop's icon theme (hicolor) that the icon is installed at.
    static constexpr std::array<int, 8> THEME_SIZES = {16, 24, 32, 48, 64, 128, 256, 512};

    AppIcon() = delete;

    // The icon of `pixels` x `pixels`.
    static std::shared_ptr<platform::BitmapData> draw(int pixels);
};

}  // namespace assetgen
