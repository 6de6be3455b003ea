#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/utils/InternedNames.h"

namespace vovuvuzo {

// The ways a drawn pixel combines with the target, and the table that turns a mode name into the
// GPU blend factors [source, destination] (Context3DBlendFactor names). The table has one half
// for colours with straight alpha and one for premultiplied colours. Main thread only.
class BlendMode {
public:
    using Factors = std::array<std::string, 2>;

    // Leaves the mode of the parent in force; it has no factors.
    static constexpr std::string_view AUTO = "auto";
    static constexpr std::string_view NONE = "none";
    static constexpr std::string_view NORMAL = "normal";
    static constexpr std::string_view ADD = "add";
    static constexpr std::string_view MULTIPLY = "multiply";
    static constexpr std::string_view SCREEN = "screen";
    static constexpr std::string_view ERASE = "erase";
    static constexpr std::string_view BELOW = "below";

    // Every mode name, registered or not, carries a number for quick comparison.
    using Id = InternedNames::Id;
    static constexpr Id AUTO_ID = 0;
    static constexpr Id NORMAL_ID = 2;

    BlendMode() = delete;

    static Id idOf(std::string_view mode);
    // The name of a number idOf gave.
    static const std::string& nameOf(Id id);

    // The stored [source, destination] pair of the mode in the chosen half. Throws
    // platform::ArgumentError "Invalid blend mode" for a name that is not registered (and "auto").
    static const Factors& getBlendFactors(std::string_view mode, bool premultipliedAlpha = true);

    // Stores the pair under the name in the chosen half, replacing an earlier entry; the other
    // half gets the same pair only if it does not know the name yet.
    static void registerBlendMode(std::string_view name, std::string_view srcFactor, std::string_view dstFactor,
                                  bool premultipliedAlpha = true);
};

}  // namespace vovuvuzo
