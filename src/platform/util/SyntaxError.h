#pragma once

#include "platform/util/Error.h"

namespace platform {

// The runtime's error for text that does not follow a grammar (malformed JSON).
class SyntaxError : public Error {
public:
    using Error::Error;
    const char* name() const noexcept override { return "SyntaxError"; }
};

}  // namespace platform
