#pragma once

#include <string>
#include <utility>

#include "platform/util/ErrorEvent.h"

namespace platform {

// A load the platform refused to make (a URL scheme it does not serve).
class SecurityErrorEvent : public ErrorEvent {
public:
    static constexpr const char* SECURITY_ERROR = "securityError";

    SecurityErrorEvent(std::string type, std::string text, int errorID)
        : ErrorEvent(std::move(type), std::move(text), errorID) {}
};

}  // namespace platform
