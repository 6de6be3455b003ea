/*
 * Plays the game's music and effects through one shared manager. loadFile creates the six Sound
 * objects. Effects start on fresh channels that mEffects tracks weakly. The music keeps a single
 * channel in bgmCh, and setSoundVolume, setMute, stop and start steer its volume together through
 * mSoundVolume, mMute, isRunning and soundVolumeRecord. The delayed game-over sound runs on
 * one-shot timers kept in mDelayTimers.
 */
#include "services/sound/SoundManager.h"

#include <string>
#include <utility>

#include "platform/app/TimerEvent.h"
#include "platform/fs/File.h"
#include "platform/media/SoundTransform.h"
#include "platform/net/URLRequest.h"

namespace services {

namespace {

constexpr int PLAY_ONCE = 0;
// The music repeats this many times; after that, onBgmComplete plays it once more.
constexpr int MUSIC_LOOPS = 999;
constexpr double FRAMES_PER_SECOND = 60.0;

std::shared_ptr<SoundManager>& instance() {
    static std::shared_ptr<SoundManager> manager;
    return manager;
}

}  // namespace

const std::shared_ptr<SoundManager>& SoundManager::getInstance() {
    // make_shared can be used because the constructor is public.
    if (!instance()) instance() = std::make_shared<SoundManager>();
    return instance();
}

void SoundManager::reset() noexcept { instance().reset(); }

SoundManager::~SoundManager() {
    if (bgmCh) bgmCh->stop();
    for (const std::weak_ptr<platform::SoundChannel>& effect : mEffects) {
        if (const std::shared_ptr<platform::SoundChannel> channel = effect.lock()) channel->stop();
    }
}

void SoundManager::loadFile() {
    const std::string folder = platform::File::applicationDirectory().resolvePath("sounds").url();
    // The folder is captured by reference, which holds because the lambda is used only inside this
    // function.
    const auto load = [&folder](const char* filePart) {
        return std::make_shared<platform::Sound>(platform::URLRequest(folder + filePart));
    };
    bgmMP3 = load("/bgm_1.mp3");
    btnMP3 = load("/btn_1.mp3");
    passMP3 = load("/pass_1.mp3");
    hitMP3 = load("/hit_1.mp3");
    newRecordMP3 = load("/newRecord_1.mp3");
    gameoverMP3 = load("/gameover_1.mp3");
}

void SoundManager::playBtn() { playEffect(btnMP3); }

void SoundManager::playHit() { playEffect(hitMP3); }

void SoundManager::playPass() { playEffect(passMP3, PASS_VOLUME); }

void SoundManager::playGameover(bool isNewRecord) {
    if (isNewRecord) {
        playEffect(newRecordMP3);
    } else if (gameoverMP3) {
        // 30 frames at 60 per second gives 500 ms; the timer stays owned by the manager through
        // mDelayTimers.
        delayPlay(GAMEOVER_DELAY_FRAMES, [this] { playEffect(gameoverMP3); });
    }
}

// The platform keeps a playing channel alive and lets it go once it has ended: the effects still
// held are the ones still playing.
void SoundManager::playEffect(const std::shared_ptr<platform::Sound>& sound, double volume) {
    if (!sound) return;
    // Ended effects are dropped on each new one, so the list grows only with channels still
    // playing.
    std::erase_if(mEffects, [](const std::weak_ptr<platform::SoundChannel>& effect) { return effect.expired(); });
    // A null channel from play is not recorded.
    if (auto channel = sound->play(0.0, PLAY_ONCE, platform::SoundTransform(volume))) mEffects.push_back(channel);
}

// The game asks for the slide sound every frame an arrow is held, but there is no slide sound.
void SoundManager::playSlide() {}

void SoundManager::endSlide() {}

void SoundManager::playBgm() {
    if (!bgmMP3) return;
    if (!bgmCh) {
        // A later playBgm finds bgmCh already set and only raises the volume back to 1.0.
        bgmCh = bgmMP3->play(0.0, MUSIC_LOOPS);
        if (bgmCh) {
            bgmCh->addEventListener(platform::SoundChannel::SOUND_COMPLETE,
                                    NativeListener::member(this, &SoundManager::onBgmComplete));
        }
    }
    setSoundVolume(1.0);
}

void SoundManager::pauseBgm() { setSoundVolume(PAUSED_MUSIC_VOLUME); }

void SoundManager::setSoundVolume(double volume) {
    mSoundVolume = volume;
    // While stopped, each volume change is also kept in soundVolumeRecord, so start() restores the
    // latest one rather than the one in force at stop.
    if (!isRunning) soundVolumeRecord = volume;
    // Mute forces 0 on the channel, but mSoundVolume keeps the chosen value for when the music is
    // unmuted.
    if (bgmCh) bgmCh->setSoundTransform(platform::SoundTransform(mMute ? 0.0 : volume));
}

void SoundManager::setMute(bool mute) {
    mMute = mute;
    // Reapplies the stored volume, which now passes through the new mute state.
    setSoundVolume(mSoundVolume);
}

void SoundManager::stop() {
    if (!isRunning) return;
    isRunning = false;
    if (!bgmCh) return;
    // The volume is remembered only when a music channel exists; without one, soundVolumeRecord
    // keeps what it held.
    soundVolumeRecord = mSoundVolume;
    bgmCh->setSoundTransform(platform::SoundTransform(0.0));
}

void SoundManager::start() {
    isRunning = true;
    // -1 means nothing is remembered, so a start with no saved volume changes nothing.
    if (soundVolumeRecord == -1.0) return;
    setSoundVolume(soundVolumeRecord);
    // Cleared so that a second start does not apply the volume again.
    soundVolumeRecord = -1.0;
}

// The music's loops are over: it plays once more, at the volume the music had (so that it stays
// silent while muted or inactive), and then ends.
void SoundManager::onBgmComplete() {
    const platform::SoundTransform volume = bgmCh->soundTransform();
    bgmCh = bgmMP3->play(0.0, PLAY_ONCE, volume);
}

void SoundManager::delayPlay(int frames, std::function<void()> callback) {
    // Timers that have finished are dropped before a new one is added.
    std::erase_if(mDelayTimers, [](const std::shared_ptr<platform::Timer>& timer) { return !timer->running(); });
    // Frames become milliseconds (30 frames give 500 ms); a repeat count of 1 makes the timer fire
    // once.
    auto timer = std::make_shared<platform::Timer>(frames * 1000.0 / FRAMES_PER_SECOND, 1);
    timer->addEventListener(platform::TimerEvent::TIMER_COMPLETE,
                            NativeListener::of(*this, [callback = std::move(callback)] { callback(); }));
    timer->start();
    mDelayTimers.push_back(std::move(timer));
}

}  // namespace services
