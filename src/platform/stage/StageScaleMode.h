#pragma once

namespace platform {

// Scale modes of the native stage. The stage keeps the mode it is given; its pixels always map
// one to one onto the device screen here.
class StageScaleMode {
public:
    static constexpr const char* EXACT_FIT = "exactFit";
    static constexpr const char* NO_BORDER = "noBorder";
    static constexpr const char* NO_SCALE = "noScale";
    static constexpr const char* SHOW_ALL = "showAll";

    StageScaleMode() = delete;
};

}  // namespace platform
