/*
 * Opens SDL game controllers as SDL announces them and keeps each one in a map keyed by joystick
 * instance id. The map's deleter closes the controller. Button and axis events are checked against
 * the ranges GamepadButton and GamepadAxis cover before they reach the handlers. The constructor
 * starts SDL's game-controller layer, and the destructor quits it only if that start succeeded,
 * after closing every controller.
 */
#include "platform/stage/SdlGamepads.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/app/Trace.h"

namespace platform {

namespace {

// GamepadButton lists SDL's buttons up to the D-pad's right in SDL's order, as GamepadAxis lists
// SDL's axes.
constexpr int BUTTONS = static_cast<int>(GamepadButton::DPadRight) + 1;
// GamepadButton and GamepadAxis values are cast straight from SDL's numbers, so the build stops if
// the two orders ever disagree.
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1 == BUTTONS);
static_assert(SDL_CONTROLLER_AXIS_MAX == static_cast<int>(GamepadAxis::RightTrigger) + 1);

// SDL's axis value scaled to -1..1 (its range is -32768..32767).
double scaled(int value) { return std::max(-1.0, value / 32767.0); }

}  // namespace

SdlGamepads::SdlGamepads(ButtonHandler pressButton, AxisHandler moveAxis)
    : mPressButton(std::move(pressButton)), mMoveAxis(std::move(moveAxis)) {
    mStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!mStarted) trace(std::string("[platform] Game controllers are not available: ") + SDL_GetError());
}

SdlGamepads::~SdlGamepads() {
    // Closes every controller while the layer is still running.
    mControllers.clear();
    if (mStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepads::handle(const SDL_Event& event) {
    switch (event.type) {
        // Only the added event carries a device index; the other events carry the instance id that
        // the map uses.
        case SDL_CONTROLLERDEVICEADDED: open(event.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: close(event.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            pressButton(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION: moveAxis(event.caxis.which, event.caxis.axis, event.caxis.value); return true;
        default: return false;
    }
}

void SdlGamepads::open(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        trace(std::string("[platform] A game controller cannot be opened: ") + SDL_GetError());
        return;
    }
    // The key under which later events for this controller, which carry this id, find it.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // Opened already (SDL counts opens): this one is given back.
    if (mControllers.count(id)) {
        SDL_GameControllerClose(controller);
        return;
    }
    mControllers.emplace(id, decltype(mControllers)::mapped_type(controller, SDL_GameControllerClose));
}

// An id that was never opened erases nothing.
void SdlGamepads::close(std::int32_t instanceID) { mControllers.erase(instanceID); }

void SdlGamepads::pressButton(std::int32_t instanceID, int button, bool down) {
    // SDL's buttons past the D-pad's right, such as paddles or the touchpad, are dropped here.
    if (button >= 0 && button < BUTTONS) mPressButton(instanceID, static_cast<GamepadButton>(button), down);
}

void SdlGamepads::moveAxis(std::int32_t instanceID, int axis, int value) {
    // Also drops any axis value outside SDL's common list.
    if (axis >= 0 && axis < SDL_CONTROLLER_AXIS_MAX) {
        mMoveAxis(instanceID, static_cast<GamepadAxis>(axis), scaled(value));
    }
}

}  // namespace platform
