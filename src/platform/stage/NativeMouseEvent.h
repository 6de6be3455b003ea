#pragma once

#include <string>
#include <utility>

#include "platform/util/NativeEvent.h"

namespace platform {

// The mouse (or the primary finger, which the runtime also reports as the mouse) on the native
// stage: "mouseDown", "mouseMove", "mouseUp". Positions are in stage pixels; buttonDown tells
// whether the primary button is held.
class NativeMouseEvent : public NativeEvent {
public:
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_UP = "mouseUp";

    NativeMouseEvent(std::string type, double stageX, double stageY, bool buttonDown)
        : NativeEvent(std::move(type)), mStageX(stageX), mStageY(stageY), mButtonDown(buttonDown) {}

    double stageX() const noexcept { return mStageX; }
    double stageY() const noexcept { return mStageY; }
    // Raised on the stage, so local coordinates are stage coordinates.
    double localX() const noexcept { return mStageX; }
    double localY() const noexcept { return mStageY; }
    bool buttonDown() const noexcept { return mButtonDown; }

private:
    double mStageX;
    double mStageY;
    bool mButtonDown;
};

}  // namespace platform
