/*
 * Keeps the passed time as the event's generic data value, and passedTime reads it back from
 * there.
 */
#include "engine/events/EnterFrameEvent.h"

namespace vovuvuzo {

EnterFrameEvent::EnterFrameEvent(std::string_view type, double passedTime, bool bubbles)
    : Event(type, bubbles, passedTime) {}

double EnterFrameEvent::passedTime() const noexcept {
    return data().isNumber() ? data().toNumber() : 0.0;
}

}  // namespace vovuvuzo
