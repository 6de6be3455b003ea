#pragma once

#include "platform/util/Error.h"

namespace vovuvuzo {

// Raised by operations that need the GPU context while the engine has none.
class MissingContextError : public platform::Error {
public:
    explicit MissingContextError(const std::string& message = "Vovuvuzo context is missing", int id = 0) : platform::Error(message, id) {}
    const char* name() const noexcept override { return "MissingContextError"; }
};

}  // namespace vovuvuzo
