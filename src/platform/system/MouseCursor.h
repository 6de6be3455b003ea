/*
 * Names the five cursor strings Mouse accepts; Mouse compares them by content, not by pointer.
 */
#pragma once

namespace platform {

// The cursor names Mouse accepts.
class MouseCursor {
public:
    static constexpr const char* AUTO = "auto";
    static constexpr const char* ARROW = "arrow";
    static constexpr const char* BUTTON = "button";
    static constexpr const char* HAND = "hand";
    static constexpr const char* IBEAM = "ibeam";

    MouseCursor() = delete;
};

}  // namespace platform
