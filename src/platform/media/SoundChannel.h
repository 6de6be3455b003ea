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
// more. "soundComplete" comes on a turn of the main loop after the mixer has played the last
// sample of the last loop; stop() ends the channel without it.
class SoundChannel : public NativeEventDispatcher {
    struct Token {};

public:
    static constexpr const char* SOUND_COMPLETE = "soundComplete";

    SoundChannel(Token, std::shared_ptr<const PcmAudio> audio, const SoundTransform& transform);

    // Starts `audio` at `startTime` ms, playing `loops` times (0 and 1 both play once).
    static std::shared_ptr<SoundChannel> start(std::shared_ptr<const PcmAudio> audio, double startTime, int loops,
                                               const SoundTransform& transform);

    // The play head in ms from the start of the sound; after the end, where it stopped.
    double position() const;
    const SoundTransform& soundTransform() const noexcept { return mTransform; }
    void setSoundTransform(const SoundTransform& transform);
    void stop();

private:
    static void watchEndings();
    static void deliverEndings();
    void finish();
    double toMilliseconds(double frame) const noexcept;

    std::shared_ptr<const PcmAudio> mAudio;
    SoundTransform mTransform;
    AudioMixer::VoiceId mVoice = 0;
    bool mPlaying = false;
    double mFinalPosition = 0.0;
};

}  // namespace platform
