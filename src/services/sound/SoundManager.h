#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/app/Timer.h"
#include "platform/media/Sound.h"
#include "platform/media/SoundChannel.h"
#include "platform/util/NativeEventDispatcher.h"

namespace services {

// The game's music and sound effects. The six sound files are loaded once, in the background, from
// the folder "sounds" of the application directory. The music plays on one channel whose volume the
// manager controls (1.0 during a run, 0.4 after it, 0 while the application is inactive or while
// muted); each effect plays once on a channel of its own. A manager that goes (the services'
// shutdown) stops the music and the effects still playing. A sound that failed to load plays
// nothing (the platform traces the failure with the file's URL). No slide sound is loaded:
// playSlide() and endSlide() do nothing. Raises no events. Main thread only.
class SoundManager : public platform::NativeEventDispatcher {
public:
    // The volume of the music after a run, and of the pass sound.
    static constexpr double PAUSED_MUSIC_VOLUME = 0.4;
    static constexpr double PASS_VOLUME = 0.5;
    // How long the game-over sound waits, in frames of 1/60 s.
    static constexpr int GAMEOVER_DELAY_FRAMES = 30;

    // The one manager of the game, made on the first call after start-up or a reset.
    static const std::shared_ptr<SoundManager>& getInstance();
    // Forgets the manager, which stops its music and effects (the services' shutdown).
    static void reset() noexcept;

    SoundManager() = default;
    // Stops the music and the effects it started.
    ~SoundManager() override;

    // Creates the sounds of the six files, which load and decode in the background.
    void loadFile();

    void playBtn();
    void playHit();
    void playPass();
    // A new best plays its sound at once; otherwise the game-over sound plays 500 ms later.
    void playGameover(bool isNewRecord);
    void playSlide();
    void endSlide();
    // Starts the music (once: later calls keep its channel) and sets its volume to 1.0.
    void playBgm();
    void pauseBgm();

    double soundVolume() const noexcept { return mSoundVolume; }
    // Stores the music volume and applies it to the music channel at once (0 while muted); while
    // the manager is stopped it is also kept for start() to restore.
    void setSoundVolume(double volume);
    bool mute() const noexcept { return mMute; }
    // Silences the music (only) or lets it be heard again, at once.
    void setMute(bool mute);

    // The application went inactive: silences the music, remembering its volume.
    void stop();
    // The application is active again: restores the remembered music volume.
    void start();

private:
    void onBgmComplete();
    void playEffect(const std::shared_ptr<platform::Sound>& sound, double volume = 1.0);
    void delayPlay(int frames, std::function<void()> callback);

    std::shared_ptr<platform::Sound> bgmMP3;
    std::shared_ptr<platform::Sound> btnMP3;
    std::shared_ptr<platform::Sound> passMP3;
    std::shared_ptr<platform::Sound> hitMP3;
    std::shared_ptr<platform::Sound> newRecordMP3;
    std::shared_ptr<platform::Sound> gameoverMP3;
    std::shared_ptr<platform::SoundChannel> bgmCh;
    double mSoundVolume = std::numeric_limits<double>::quiet_NaN();
    bool mMute = false;
    bool isRunning = true;
    // The music volume start() restores; -1 when there is none.
    double soundVolumeRecord = -1.0;
    // The effects' channels, held until the platform lets them go at their end.
    std::vector<std::weak_ptr<platform::SoundChannel>> mEffects;
    // One-shot timers of delayPlay, kept until they have fired.
    std::vector<std::shared_ptr<platform::Timer>> mDelayTimers;
};

}  // namespace services
