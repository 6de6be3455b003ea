#pragma once

namespace platform {

// How a TextField fits its box to its text: "none" keeps the box; otherwise the height follows
// the text and, without word wrap, so does the width, keeping the left edge, the centre or the
// right edge in place.
class TextFieldAutoSize {
public:
    static constexpr const char* NONE = "none";
    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";

    TextFieldAutoSize() = delete;
};

}  // namespace platform
