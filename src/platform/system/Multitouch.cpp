/*
 * Keeps the touch input mode and touch support in one function-local static record. setInputMode
 * accepts only the three MultitouchInputMode names; any other raises error 2008 and leaves the
 * mode unchanged. The device side sets both support values together.
 */
#include "platform/system/Multitouch.h"

#include "platform/system/MultitouchInputMode.h"
#include "platform/util/Error.h"

namespace platform {

namespace {
struct State {
    std::string inputMode = MultitouchInputMode::GESTURE;
    // These defaults match the iPhone profile (touch events, 5 points) until a profile is applied.
    bool supportsTouchEvents = true;
    int maxTouchPoints = 5;
};

State& state() {
    static State instance;
    return instance;
}
}  // namespace

const std::string& Multitouch::inputMode() { return state().inputMode; }

void Multitouch::setInputMode(std::string_view mode) {
    if (mode != MultitouchInputMode::NONE && mode != MultitouchInputMode::GESTURE &&
        mode != MultitouchInputMode::TOUCH_POINT) {
        throw ArgumentError("Error #2008: Parameter inputMode must be one of the accepted values.", 2008);
    }
    state().inputMode = mode;
}

bool Multitouch::supportsTouchEvents() { return state().supportsTouchEvents; }

int Multitouch::maxTouchPoints() { return state().maxTouchPoints; }

void Multitouch::setTouchSupport(bool supportsTouchEvents, int maxTouchPoints) {
    state().supportsTouchEvents = supportsTouchEvents;
    state().maxTouchPoints = maxTouchPoints;
}

}  // namespace platform
