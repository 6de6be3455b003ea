#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/media/PcmAudio.h"

namespace platform {

// Mixes the sounds that are playing into one stereo stream of 32-bit floats at SAMPLE_RATE, for
// the audio output to pull. Each voice plays its audio from a start frame to the end, as often as
// asked, resampled by linear interpolation when its rate differs, scaled by a left and right gain;
// the sum is clamped to -1..1. Voices are started and changed on the main thread and mixed on the
// output's thread: every operation is safe from any thread.
class AudioMixer {
public:
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int CHANNELS = 2;

    using VoiceId = std::uint64_t;

    struct Gains {
        float left = 1.0f;
        float right = 1.0f;
    };

    // The mixer every Sound plays on.
    static const std::shared_ptr<AudioMixer>& shared();

    // Starts a voice at `startFrame` (a frame of the audio, may be fractional) that plays `plays`
    // times (at least once), each time again from `startFrame`. Returns its id, never 0.
    VoiceId play(std::shared_ptr<const PcmAudio> audio, double startFrame, int plays, Gains gains);
    // Ends a voice at once; it is not reported by takeEnded(). Unknown ids are ignored.
    void stop(VoiceId id);
    void setGains(VoiceId id, Gains gains);
    // A voice's play head in frames of its audio; none once the voice has ended.
    std::optional<double> position(VoiceId id) const;
    std::size_t voiceCount() const;

    // Fills `output` (interleaved left and right) with the next frames of the mix.
    void mix(std::span<float> output);
    // The voices that ended by playing to their end since the last call, in the order they ended.
    std::vector<VoiceId> takeEnded();

private:
    struct Voice {
        VoiceId id;
        std::shared_ptr<const PcmAudio> audio;
        double startFrame;
        double position;
        double step;
        int playsLeft;
        Gains gains;
    };

    // Adds the voice's next frames to `output`; returns false when it has ended.
    static bool render(Voice& voice, std::span<float> output) noexcept;
    // Moves the play head past the end back to the start for the next play; false when none is left.
    static bool wrap(Voice& voice) noexcept;
    Voice* find(VoiceId id) noexcept;

    mutable std::mutex mMutex;
    std::vector<Voice> mVoices;
    std::vector<VoiceId> mEnded;
    VoiceId mNextId = 1;
};

}  // namespace platform
