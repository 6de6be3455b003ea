#pragma once

#include "platform/util/Error.h"

namespace vovuvuzo {

// Raised for a feature this engine does not offer.
class NotSupportedError : public platform::Error {
public:
    explicit NotSupportedError(const std::string& message = "", int id = 0) : platform::Error(message, id) {}
    const char* name() const noexcept override { return "NotSupportedError"; }
};

}  // namespace vovuvuzo
