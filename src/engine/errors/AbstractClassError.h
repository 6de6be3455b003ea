#pragma once

#include "platform/util/Error.h"

namespace vovuvuzo {

// Raised by the constructor of every class that has only static members.
class AbstractClassError : public platform::Error {
public:
    explicit AbstractClassError(const std::string& message = "Cannot instantiate abstract class", int id = 0) : platform::Error(message, id) {}
    const char* name() const noexcept override { return "AbstractClassError"; }
};

}  // namespace vovuvuzo
