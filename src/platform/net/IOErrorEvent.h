#pragma once

#include <string>
#include <utility>

#include "platform/util/ErrorEvent.h"

namespace platform {

// A load that failed: the source could not be read, or answered with an error status.
class IOErrorEvent : public ErrorEvent {
public:
    static constexpr const char* IO_ERROR = "ioError";

    IOErrorEvent(std::string type, std::string text, int errorID)
        : ErrorEvent(std::move(type), std::move(text), errorID) {}
};

}  // namespace platform
