#pragma once

#include "platform/geom/Rectangle.h"

namespace platform {

// The device screen as the stand-in user-interface kit measures it: in points, two stage pixels
// each (375 x 667 on the iPhone and desktop profiles, 768 x 1024 on the iPad), of the stage the key
// window is installed on (the iPhone until it is installed).
class UIScreen {
public:
    static constexpr double SCALE = 2.0;

    UIScreen() = delete;

    static Rectangle bounds();
};

}  // namespace platform
