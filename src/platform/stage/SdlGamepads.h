#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/stage/GamepadInput.h"

struct _SDL_GameController;
union SDL_Event;

namespace platform {

// Game controllers through SDL's game-controller layer, reported as their buttons and axes
// (GamepadButton, GamepadAxis; SDL's instance id tells the controllers apart): what each input
// means is the application's choice. Axes are reported as SDL moves them, scaled to GamepadAxis's
// ranges. Controllers present when SDL's layer starts are announced by SDL as added ones, so those
// plugged in before the launch work as those plugged in later; SDL lets a controller pulled out go
// of the buttons it held and brings its axes back to rest before it is gone. Buttons SDL knows beyond
// the common layout (paddles, touchpads) are not reported. Without SDL's game-controller layer
// (said once in the trace) there are no controllers. Main thread only.
class SdlGamepads {
public:
    using ButtonHandler = std::function<void(std::int32_t controller, GamepadButton button, bool down)>;
    using AxisHandler = std::function<void(std::int32_t controller, GamepadAxis axis, double value)>;

    // Starts SDL's game-controller layer; the handlers receive the inputs.
    SdlGamepads(ButtonHandler pressButton, AxisHandler moveAxis);
    // Closes the controllers and stops the layer.
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Takes a controller event (added, removed, button, axis); false for any other event.
    bool handle(const SDL_Event& event);

private:
    void open(int deviceIndex);
    void close(std::int32_t instanceID);
    void pressButton(std::int32_t instanceID, int button, bool down);
    void moveAxis(std::int32_t instanceID, int axis, int value);

    ButtonHandler mPressButton;
    AxisHandler mMoveAxis;
    bool mStarted = false;
    std::map<std::int32_t, std::unique_ptr<_SDL_GameController, void (*)(_SDL_GameController*)>> mControllers;
};

}  // namespace platform
