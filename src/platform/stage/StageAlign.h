#pragma once

namespace platform {

// Alignments of the native stage ("" centres). Kept as given, as the scale mode is.
class StageAlign {
public:
    static constexpr const char* TOP = "T";
    static constexpr const char* BOTTOM = "B";
    static constexpr const char* LEFT = "L";
    static constexpr const char* RIGHT = "R";
    static constexpr const char* TOP_LEFT = "TL";
    static constexpr const char* TOP_RIGHT = "TR";
    static constexpr const char* BOTTOM_LEFT = "BL";
    static constexpr const char* BOTTOM_RIGHT = "BR";

    StageAlign() = delete;
};

}  // namespace platform
