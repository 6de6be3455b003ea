#pragma once

namespace platform {

// The data formats a Clipboard holds.
class ClipboardFormats {
public:
    static constexpr const char* TEXT_FORMAT = "air:text";

    ClipboardFormats() = delete;
};

}  // namespace platform
