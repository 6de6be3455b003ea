#pragma once

#include <string>
#include <utility>

#include "platform/util/NativeEvent.h"

namespace platform {

// What the native side of an extension sends to the game: a code and a level (free texts), raised
// as "status" on the ExtensionContext.
class StatusEvent : public NativeEvent {
public:
    static constexpr const char* STATUS = "status";

    StatusEvent(std::string code, std::string level)
        : NativeEvent(STATUS), mCode(std::move(code)), mLevel(std::move(level)) {}

    const std::string& code() const noexcept { return mCode; }
    const std::string& level() const noexcept { return mLevel; }

private:
    std::string mCode;
    std::string mLevel;
};

}  // namespace platform
