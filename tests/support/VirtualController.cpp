/*
 * Starts SDL's joystick subsystem, attaches a virtual game controller and opens it; press and
 * moveStick set its state, and unplug, also run by the destructor, closes and detaches it.
 */
#include "support/VirtualController.h"

#include <stdexcept>
#include <string>

namespace testsupport {

VirtualController::VirtualController() {
    // Without this hint SDL drops joystick events while no window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        throw std::runtime_error(std::string("SDL's joysticks do not start: ") + SDL_GetError());
    }
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Counts equal to SDL's controller enums give every controller button and axis a valid index.
    description.naxes = SDL_CONTROLLER_AXIS_MAX;
    description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    description.name = "Virtual test controller";
    const int deviceIndex = SDL_JoystickAttachVirtualEx(&description);
    mJoystick = deviceIndex < 0 ? nullptr : SDL_JoystickOpen(deviceIndex);
    if (!mJoystick) {
        // A throwing constructor runs no destructor, so the subsystem start is undone here.
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        throw std::runtime_error(std::string("no virtual controller: ") + SDL_GetError());
    }
    mInstanceID = SDL_JoystickInstanceID(mJoystick);
}

VirtualController::~VirtualController() {
    unplug();
    // Balances the SDL_InitSubSystem of the constructor.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void VirtualController::press(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(mJoystick, button, down ? 1 : 0);
}

void VirtualController::moveStick(Sint16 value) {
    SDL_JoystickSetVirtualAxis(mJoystick, SDL_CONTROLLER_AXIS_LEFTY, value);
}

// Devices are numbered by their place in SDL's list, which others plugged in or out change: this
// one is found by its instance id.
void VirtualController::unplug() {
    // Makes a second unplug, or the destructor after one, do nothing.
    if (!mJoystick) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(mJoystick);
    SDL_JoystickClose(mJoystick);
    mJoystick = nullptr;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
    }
}

}  // namespace testsupport
