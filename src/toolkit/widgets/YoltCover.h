#pragma once

#include <string_view>

#include "engine/display/Quad.h"

namespace yolt {

// A placeholder rectangle: a board gives it a position and a size, and a screen reads that
// rectangle to place something built in code. It is an 8 x 8 black quad at alpha 0.2 until sized.
class YoltCover : public vovuvuzo::Quad {
public:
    YoltCover();

    // Removes the cover from its parent and disposes it.
    void close();

    std::string_view className() const noexcept override { return "YoltCover"; }
};

}  // namespace yolt
