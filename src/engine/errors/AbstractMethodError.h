#pragma once

#include "platform/util/Error.h"

namespace vovuvuzo {

// Raised by an abstract operation that a subclass did not override.
class AbstractMethodError : public platform::Error {
public:
    explicit AbstractMethodError(const std::string& message = "Method needs to be implemented in subclass", int id = 0) : platform::Error(message, id) {}
    const char* name() const noexcept override { return "AbstractMethodError"; }
};

}  // namespace vovuvuzo
