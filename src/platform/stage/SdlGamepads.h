#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "platform/stage/NativeKeyboardEvent.h"

struct _SDL_GameController;
union SDL_Event;

namespace platform {

// Game controllers through SDL's game-controller layer, reported as the keys they stand for, at
// the location KeyLocation::D_PAD: the D-pad or the left stick up is Up and down is Down (the
// stick past a dead zone), the south button (A) or Start is Enter, Back or Guide is Escape. A key
// goes down when its first holder does (on any controller) and up when its last lets go, so the D-pad
// and the stick held together make one key. Controllers present when SDL's layer starts are
// announced by SDL as added ones, so those plugged in before the launch work as those plugged in
// later; a controller pulled out lets go of what it held. Without SDL's game-controller layer
// (said once in the trace) there are no controllers. Main thread only.
class SdlGamepads {
public:
    using KeyHandler = std::function<void(const NativeKeyboardEvent::Key& key, bool down)>;

    // Starts SDL's game-controller layer; `pressKey` receives the keys.
    explicit SdlGamepads(KeyHandler pressKey);
    // Closes the controllers and stops the layer.
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // Takes a controller event (added, removed, button, axis); false for any other event.
    bool handle(const SDL_Event& event);

    // How far the stick must be pushed up or down to hold its key, and how far back it must come
    // to let go, of SDL's axis range 32767: between the two it keeps what it did, so a stick
    // resting near the edge does not press the key again and again.
    static constexpr int STICK_PRESS = 16000;
    static constexpr int STICK_RELEASE = 8000;

private:
    // What holds a key: a controller's instance id and one of its inputs (a button, or a
    // direction of the stick).
    using Holder = std::pair<std::int32_t, int>;

    void open(int deviceIndex);
    void close(std::int32_t instanceID);
    void pressButton(std::int32_t instanceID, int button, bool down);
    void moveStick(std::int32_t instanceID, int value);
    void hold(std::uint32_t keyCode, const Holder& holder, bool held);
    bool holds(std::uint32_t keyCode, const Holder& holder) const;
    void report(std::uint32_t keyCode, bool down);

    KeyHandler mPressKey;
    bool mStarted = false;
    std::map<std::int32_t, std::unique_ptr<_SDL_GameController, void (*)(_SDL_GameController*)>> mControllers;
    // Who holds each key now; a key is down while it has a holder.
    std::map<std::uint32_t, std::set<Holder>> mHolders;
};

}  // namespace platform
