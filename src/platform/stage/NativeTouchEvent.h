#pragma once

#include <string>
#include <utility>

#include "platform/util/NativeEvent.h"

namespace platform {

// A finger on the native stage: "touchBegin", "touchMove", "touchEnd". Positions are in stage
// pixels; the touch point id stays the same from begin to end; the first finger that touches an
// empty screen is the primary touch point until it lifts. Size is the contact's width and height
// (1 where the device does not report it), pressure 0..1.
class NativeTouchEvent : public NativeEvent {
public:
    static constexpr const char* TOUCH_BEGIN = "touchBegin";
    static constexpr const char* TOUCH_MOVE = "touchMove";
    static constexpr const char* TOUCH_END = "touchEnd";

    struct Contact {
        int touchPointID = 0;
        bool isPrimaryTouchPoint = false;
        double stageX = 0.0;
        double stageY = 0.0;
        double pressure = 1.0;
        double sizeX = 1.0;
        double sizeY = 1.0;
    };

    NativeTouchEvent(std::string type, const Contact& contact) : NativeEvent(std::move(type)), mContact(contact) {}

    int touchPointID() const noexcept { return mContact.touchPointID; }
    bool isPrimaryTouchPoint() const noexcept { return mContact.isPrimaryTouchPoint; }
    double stageX() const noexcept { return mContact.stageX; }
    double stageY() const noexcept { return mContact.stageY; }
    // Raised on the stage, so local coordinates are stage coordinates.
    double localX() const noexcept { return mContact.stageX; }
    double localY() const noexcept { return mContact.stageY; }
    double pressure() const noexcept { return mContact.pressure; }
    double sizeX() const noexcept { return mContact.sizeX; }
    double sizeY() const noexcept { return mContact.sizeY; }

private:
    Contact mContact;
};

}  // namespace platform
