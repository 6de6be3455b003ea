#pragma once

#include <string_view>

namespace vovuvuzo {

// How a text field follows its text: "none" keeps the field's size; "horizontal" widens it to the
// text (lines are not wrapped at the field's width); "vertical" makes it as high as the text;
// "bothDirections" does both.
class TextFieldAutoSize {
public:
    static constexpr std::string_view NONE = "none";
    static constexpr std::string_view HORIZONTAL = "horizontal";
    static constexpr std::string_view VERTICAL = "vertical";
    static constexpr std::string_view BOTH_DIRECTIONS = "bothDirections";

    TextFieldAutoSize() = delete;
};

}  // namespace vovuvuzo
