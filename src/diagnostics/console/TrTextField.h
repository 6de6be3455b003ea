#pragma once

#include <string_view>

#include "platform/display/TextField.h"

namespace diagnostics {

// The log console's text field: a native text field that announces text appended by code as
// well, so that the console can follow it to its last line.
class TrTextField : public platform::TextField {
public:
    // Appends as the text field does, then raises "change" (not bubbling) on the field, even for
    // empty text.
    void appendText(std::string_view text);
};

}  // namespace diagnostics
