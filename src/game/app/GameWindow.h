#pragma once

#include <memory>

#include "platform/app/RunLoop.h"
#include "platform/app/StepClock.h"
#include "platform/media/SdlAudioOutput.h"

namespace platform {
struct DeviceProfile;
class SdlStage;
}  // namespace platform

namespace game {

class OpenGame;

// The game in a window: the device screen scaled to fit the desktop, refitted whenever the window
// is resized or goes full screen (F11, Alt+Enter), between black bars (the stage colour); the
// mouse acting as a finger, the sound through the sound card, the main object made as the runtime
// makes it, and the main loop in real time: the game steps 1/60 s at a time on a StepClock of its
// own (installed for the window's life), as many steps as real time asks for before each frame,
// the frames in step with the display where it grants vertical sync (unless the setting "vsync"
// turns it off: the environment variable QUARTZMEADOW_VSYNC or settings.json; VerticalSyncSetting).
// Closing the window ends the loop. Destroying it shuts the game down (its services, then the
// engine; OpenGame::shutDown) before the window closes. One at a time; main thread only. The
// window's title is the game's name in the language of its texts.
class GameWindow {
public:
    // Throws platform::Error when no window can be opened. `fullScreen` starts it full screen.
    explicit GameWindow(const platform::DeviceProfile& profile, bool fullScreen = false);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Runs frames until the window is closed.
    void run() { mLoop.run(); }

    const std::shared_ptr<platform::SdlStage>& stage() const noexcept { return mStage; }
    const std::shared_ptr<OpenGame>& game() const noexcept { return mGame; }
    platform::RunLoop& loop() noexcept { return mLoop; }

private:
    // The game's clock and the clock of real time (which timers, timeouts and frame counters read),
    // installed while it exists; the previous ones are installed again afterwards.
    struct GameTime {
        GameTime();
        ~GameTime();
        GameTime(const GameTime&) = delete;
        GameTime& operator=(const GameTime&) = delete;

        std::shared_ptr<platform::StepClock> clock;
        std::shared_ptr<platform::Clock> realTime;
        std::shared_ptr<platform::Clock> previous;
        std::shared_ptr<platform::Clock> previousRealTime;
    };

    GameTime mTime;
    std::shared_ptr<platform::SdlStage> mStage;
    platform::SdlAudioOutput mAudio;
    std::shared_ptr<OpenGame> mGame;
    platform::RunLoop mLoop;
};

}  // namespace game
