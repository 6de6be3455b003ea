#pragma once

namespace platform {

// Paragraph alignments of a TextFormat.
class TextFormatAlign {
public:
    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";
    static constexpr const char* JUSTIFY = "justify";

    TextFormatAlign() = delete;
};

}  // namespace platform
