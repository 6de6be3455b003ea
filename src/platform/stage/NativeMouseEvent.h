#pragma once

#include <string>
#include <utility>

#include "platform/util/NativeEvent.h"

namespace platform {

// The mouse (or the primary finger, which the runtime also reports as the mouse) on the native
// stage: "mouseDown", "mouseMove", "mouseUp", and "click" when the button goes up over the object
// it went down on. Each is raised on the object under the pointer (see
// InteractiveObject::mouseTarget; the stage where there is none) and bubbles up to the stage.
// Stage positions are in stage pixels, local ones in the target's coordinates; buttonDown tells
// whether the primary button is held.
class NativeMouseEvent : public NativeEvent {
public:
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* CLICK = "click";

    NativeMouseEvent(std::string type, double stageX, double stageY, bool buttonDown)
        : NativeEvent(std::move(type), false, true),
          mStageX(stageX),
          mStageY(stageY),
          mLocalX(stageX),
          mLocalY(stageY),
          mButtonDown(buttonDown) {}

    double stageX() const noexcept { return mStageX; }
    double stageY() const noexcept { return mStageY; }
    double localX() const noexcept { return mLocalX; }
    double localY() const noexcept { return mLocalY; }
    void setLocalPosition(double x, double y) noexcept {
        mLocalX = x;
        mLocalY = y;
    }
    bool buttonDown() const noexcept { return mButtonDown; }

private:
    double mStageX;
    double mStageY;
    double mLocalX;
    double mLocalY;
    bool mButtonDown;
};

}  // namespace platform
