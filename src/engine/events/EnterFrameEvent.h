#pragma once

#include <string_view>

#include "engine/events/Event.h"

namespace vovuvuzo {

// The per-frame event; its data is the time passed since the previous frame, in seconds.
class EnterFrameEvent : public Event {
public:
    static constexpr std::string_view ENTER_FRAME = "enterFrame";

    EnterFrameEvent(std::string_view type, double passedTime, bool bubbles = false);

    // The data as a number of seconds; 0 when the data is not a number.
    double passedTime() const noexcept;
    std::string_view className() const noexcept override { return "EnterFrameEvent"; }
};

}  // namespace vovuvuzo
