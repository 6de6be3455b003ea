#pragma once

#include <SDL.h>

namespace testsupport {

// A game controller of SDL's virtual joystick driver, plugged in on construction and pulled out on
// destruction (or unplug): its buttons and left stick set as a player holds them, which SDL reports
// on its next event pump. SDL's joystick layer stays started for its life, and joystick events are
// taken without a focused window (the windows of SDL's offscreen driver never have the focus).
class VirtualController {
public:
    VirtualController();
    ~VirtualController();
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    void press(SDL_GameControllerButton button, bool down);
    // The left stick's vertical axis, -32768 (up) to 32767 (down).
    void moveStick(Sint16 value);
    void unplug();
    // SDL's instance id of the controller, which its events carry.
    SDL_JoystickID instanceID() const { return mInstanceID; }

private:
    SDL_Joystick* mJoystick = nullptr;
    SDL_JoystickID mInstanceID = -1;
};

}  // namespace testsupport
