#pragma once

#include <string>
#include <utility>

#include "platform/util/NativeEvent.h"

namespace platform {

// A platform event reporting a failure: the runtime's error number and its text.
class ErrorEvent : public NativeEvent {
public:
    static constexpr const char* ERROR = "error";

    ErrorEvent(std::string type, std::string text, int errorID)
        : NativeEvent(std::move(type)), mText(std::move(text)), mErrorID(errorID) {}

    const std::string& text() const noexcept { return mText; }
    int errorID() const noexcept { return mErrorID; }

private:
    std::string mText;
    int mErrorID;
};

}  // namespace platform
