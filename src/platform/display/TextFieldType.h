#pragma once

namespace platform {

// Whether a TextField only shows text ("dynamic") or also takes typing while it has the focus
// ("input").
class TextFieldType {
public:
    static constexpr const char* DYNAMIC = "dynamic";
    static constexpr const char* INPUT = "input";

    TextFieldType() = delete;
};

}  // namespace platform
