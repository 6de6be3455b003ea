#include "platform/stage/SdlGamepads.h"

#include <SDL.h>

#include <string>

#include "platform/app/Trace.h"
#include "platform/stage/KeyLocation.h"
#include "platform/stage/Keyboard.h"

namespace platform {

namespace {

// The holders of the stick's two directions, beside SDL's button numbers.
constexpr int STICK_UP = SDL_CONTROLLER_BUTTON_MAX;
constexpr int STICK_DOWN = SDL_CONTROLLER_BUTTON_MAX + 1;

// The key a button stands for; 0 for none.
std::uint32_t keyCodeFor(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return Keyboard::UP;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Keyboard::DOWN;
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START: return Keyboard::ENTER;
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_GUIDE: return Keyboard::ESCAPE;
        default: return 0;
    }
}

}  // namespace

SdlGamepads::SdlGamepads(KeyHandler pressKey) : mPressKey(std::move(pressKey)) {
    mStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!mStarted) trace(std::string("[platform] Game controllers are not available: ") + SDL_GetError());
}

SdlGamepads::~SdlGamepads() {
    mControllers.clear();
    if (mStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepads::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: open(event.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: close(event.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            pressButton(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) moveStick(event.caxis.which, event.caxis.value);
            return true;
        default: return false;
    }
}

void SdlGamepads::open(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        trace(std::string("[platform] A game controller cannot be opened: ") + SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // Opened already (SDL counts opens): this one is given back.
    if (mControllers.count(id)) {
        SDL_GameControllerClose(controller);
        return;
    }
    mControllers.emplace(id, decltype(mControllers)::mapped_type(controller, SDL_GameControllerClose));
}

void SdlGamepads::close(std::int32_t instanceID) {
    for (auto& [keyCode, holders] : mHolders) {
        const bool wasDown = !holders.empty();
        std::erase_if(holders, [instanceID](const Holder& holder) { return holder.first == instanceID; });
        if (wasDown && holders.empty()) report(keyCode, false);
    }
    mControllers.erase(instanceID);
}

void SdlGamepads::pressButton(std::int32_t instanceID, int button, bool down) {
    if (const std::uint32_t keyCode = keyCodeFor(button)) hold(keyCode, {instanceID, button}, down);
}

void SdlGamepads::moveStick(std::int32_t instanceID, int value) {
    const auto stickHolds = [&](std::uint32_t keyCode, int direction, int travel) {
        const Holder holder{instanceID, direction};
        hold(keyCode, holder, travel > (holds(keyCode, holder) ? STICK_RELEASE : STICK_PRESS));
    };
    // SDL's stick axis grows downwards.
    stickHolds(Keyboard::UP, STICK_UP, -value);
    stickHolds(Keyboard::DOWN, STICK_DOWN, value);
}

void SdlGamepads::hold(std::uint32_t keyCode, const Holder& holder, bool held) {
    auto& holders = mHolders[keyCode];
    const bool wasDown = !holders.empty();
    if (held) {
        holders.insert(holder);
    } else {
        holders.erase(holder);
    }
    const bool down = !holders.empty();
    if (down != wasDown) report(keyCode, down);
}

void SdlGamepads::report(std::uint32_t keyCode, bool down) {
    NativeKeyboardEvent::Key key;
    key.keyCode = keyCode;
    key.keyLocation = KeyLocation::D_PAD;
    mPressKey(key, down);
}

bool SdlGamepads::holds(std::uint32_t keyCode, const Holder& holder) const {
    const auto found = mHolders.find(keyCode);
    return found != mHolders.end() && found->second.count(holder) > 0;
}

}  // namespace platform
