#pragma once

#include <string>
#include <string_view>

namespace vovuvuzo {

// The sampling modes of a texture: nearest texel, bilinear, or trilinear (between mipmap levels).
class TextureSmoothing {
public:
    static constexpr std::string_view NONE = "none";
    static constexpr std::string_view BILINEAR = "bilinear";
    static constexpr std::string_view TRILINEAR = "trilinear";

    TextureSmoothing() = delete;

    // Exact, case-sensitive comparison with the three names.
    static constexpr bool isValid(std::string_view smoothing) noexcept {
        return smoothing == NONE || smoothing == BILINEAR || smoothing == TRILINEAR;
    }

    // The one stored copy of a smoothing name (any text), so that holders of the same name hold
    // the same address.
    static const std::string& intern(std::string_view smoothing);
};

}  // namespace vovuvuzo
