#pragma once

#include <string>
#include <utility>

#include "platform/util/NativeEvent.h"

namespace platform {

// The events of a Timer: "timer" on every tick, "timerComplete" after the last one.
class TimerEvent : public NativeEvent {
public:
    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMER_COMPLETE = "timerComplete";

    explicit TimerEvent(std::string type) : NativeEvent(std::move(type)) {}
};

}  // namespace platform
