#pragma once

#include <string_view>

namespace vovuvuzo {

// Where a fragment filter's output goes relative to the filtered object.
class FragmentFilterMode {
public:
    // The output under the object.
    static constexpr std::string_view BELOW = "below";
    // The output instead of the object.
    static constexpr std::string_view REPLACE = "replace";
    // The output over the object.
    static constexpr std::string_view ABOVE = "above";

    FragmentFilterMode() = delete;
};

}  // namespace vovuvuzo
