#pragma once

#include <cstdint>
#include <memory>

#include "platform/media/AudioMixer.h"
#include "platform/media/PcmAudio.h"
#include "platform/media/SoundTransform.h"
#include "platform/util/NativeEventDispatcher.h"

namespace platform {

// One playing of a Sound on the shared AudioMixer. A playing channel is kept alive by the
// platform, so it plays to its end and announces "soundComplete" even when nobody holds it any
// more. "soundComplete" comes on a turn of the run loop after the mixer has played the last
// sample of the last loop: the channels share one timer (TimerQueue), due when the first of them
// is expected to end by the frames the mixer has left of it, so that nothing wakes the loop while
// they play. A channel the mixer has not ended by then is looked at again a block of the mixer
// later, or every STALLED_RECHECK_MILLISECONDS while no output pulls the mix (one paused, stalled
// or missing). stop() ends the channel without "soundComplete". A channel of a sound still loading
// waits, silent at position 0, until the sound is decoded, and then starts.
class SoundChannel : public NativeEventDispatcher, public std::enable_shared_from_this<SoundChannel> {
    struct Token {};

public:
    static constexpr const char* SOUND_COMPLETE = "soundComplete";
    static constexpr double STALLED_RECHECK_MILLISECONDS = 200.0;

    SoundChannel(Token, double startTime, int loops, const SoundTransform& transform);

    // Starts `audio` at `startTime` ms, playing `loops` times (0 and 1 both play once). Null when
    // the mixer has no voice free.
    static std::shared_ptr<SoundChannel> start(std::shared_ptr<const PcmAudio> audio, double startTime, int loops,
                                               const SoundTransform& transform);
    // A channel that starts once begin() hands it its audio.
    static std::shared_ptr<SoundChannel> waiting(double startTime, int loops, const SoundTransform& transform);
    // Starts a waiting channel; a channel stopped meanwhile stays silent. When the mixer has no
    // voice free the channel ends without "soundComplete".
    void begin(std::shared_ptr<const PcmAudio> audio);

    // The play head in ms from the start of the sound; after the end, where it stopped.
    double position() const;
    const SoundTransform& soundTransform() const noexcept { return mTransform; }
    void setSoundTransform(const SoundTransform& transform);
    void stop();

private:
    enum class State { Waiting, Playing, Ended };

    // Schedules the shared timer for the earliest end expected (none when no channel plays).
    static void watchEndings();
    // The shared timer: announces the channels the mixer has ended and expects the others again.
    static void deliverEndings();
    // How long a channel whose end is due, but that the mixer has not ended, waits to be looked at
    // again.
    static double recheckDelay(double now);
    void expectEndIn(double milliseconds);
    void finish();
    double toMilliseconds(double frame) const noexcept;

    std::shared_ptr<const PcmAudio> mAudio;
    double mStartTime;
    int mLoops;
    SoundTransform mTransform;
    AudioMixer::VoiceId mVoice = 0;
    State mState = State::Waiting;
    double mFinalPosition = 0.0;
    // When the mixer is expected to have ended the voice, in ms of the clock of real time.
    double mEndDue = 0.0;
};

}  // namespace platform
