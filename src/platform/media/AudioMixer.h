#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/media/PcmAudio.h"

namespace platform {

// Mixes the sounds that are playing into one stereo stream of 32-bit floats at SAMPLE_RATE, for
// an audio output to pull. Each voice plays its audio from a start frame to the end, as often as
// asked, resampled by linear interpolation when its rate differs, scaled by a left and right gain;
// the sum is clamped to -1..1.
//
// Two threads share a mixer: the control thread (the main thread) starts, changes, stops and
// collects voices; the mixing thread (an output's audio thread, or the main thread for an output
// driven by the clock) calls mix(). They meet only through atomic fields of a fixed table of
// voices and of the mixer's count of frames mixed, so mix() never waits for a lock and never
// allocates: a block is mixed in bounded time whatever the main thread does.
class AudioMixer {
public:
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int CHANNELS = 2;
    // Voices that can play at once; play() refuses more.
    static constexpr std::size_t MAX_VOICES = 256;

    using VoiceId = std::uint64_t;

    struct Gains {
        float left = 1.0f;
        float right = 1.0f;
    };

    // The mixer every Sound plays on.
    static const std::shared_ptr<AudioMixer>& shared();

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Control thread. Starts a voice at `startFrame` (a frame of the audio, may be fractional) that
    // plays `plays` times (at least once), each time again from `startFrame`. Returns its id, never
    // 0; 0 when MAX_VOICES voices play already. Gains that are not numbers count as 0.
    VoiceId play(std::shared_ptr<const PcmAudio> audio, double startFrame, int plays, Gains gains);
    // Control thread. Ends a voice at once; it is not reported by takeEnded(). Unknown ids are ignored.
    void stop(VoiceId id);
    void setGains(VoiceId id, Gains gains);
    // Control thread. A voice's play head in frames of its audio, as of the last mixed block; none
    // once the voice has ended.
    std::optional<double> position(VoiceId id) const;
    // Control thread. The frames of the mix a voice still plays (the rest of this play and every
    // play after it), as of the last mixed block; none once the voice has ended.
    std::optional<double> framesLeft(VoiceId id) const;
    // Control thread. The frames mixed so far, and how many the last block held: whether an output
    // pulls the mix, and how often.
    std::uint64_t framesMixed() const noexcept { return mFramesMixed.load(std::memory_order_relaxed); }
    std::size_t lastBlockFrames() const noexcept { return mLastBlockFrames.load(std::memory_order_relaxed); }
    // Control thread. The voices playing (not ended, not stopped).
    std::size_t voiceCount() const;
    // Control thread. The voices that ended by playing to their end since the last call, in the
    // order they ended.
    std::vector<VoiceId> takeEnded();

    // Mixing thread (one at a time). Fills `output` (interleaved left and right) with the next
    // frames of the mix.
    void mix(std::span<float> output) noexcept;

private:
    // A voice's life: the control thread fills a Free slot and publishes it as Playing; the mixing
    // thread marks it Ended when it plays out, and the control thread frees it when it reports the
    // ending. stop() frees a voice at once unless a block is being mixed; then it marks it Stopping
    // and the mixing thread frees it once it no longer reads the audio.
    enum class State : std::uint8_t { Free, Playing, Stopping, Ended };

    struct Voice {
        // Written by the control thread before the voice is published, then read by the mixing thread.
        const PcmAudio* audio = nullptr;
        double startFrame = 0.0;
        double step = 1.0;
        // The mixing thread's while the voice plays; handed back with Ended.
        double position = 0.0;
        int playsLeft = 0;
        std::uint64_t endOrder = 0;
        std::atomic<State> state{State::Free};
        std::atomic<std::uint64_t> gains{0};
        std::atomic<double> playHead{0.0};
        std::atomic<double> framesLeft{0.0};
    };

    // The control thread's side of a slot: what keeps the audio alive while the mixer reads it.
    struct Owner {
        VoiceId id = 0;
        std::shared_ptr<const PcmAudio> audio;
    };

    static std::uint64_t packGains(Gains gains) noexcept;
    static Gains unpackGains(std::uint64_t packed) noexcept;
    // Adds the voice's next frames to `output`; returns false when it has ended.
    static bool render(Voice& voice, Gains gains, std::span<float> output) noexcept;
    // Moves the play head past the end back to the start for the next play; false when none is left.
    static bool wrap(Voice& voice, double end) noexcept;
    // The frames of the mix from the voice's play head to the end of its last play.
    static double remainingFrames(const Voice& voice) noexcept;
    void mixVoice(Voice& voice, std::span<float> output) noexcept;
    std::optional<std::size_t> slotOf(VoiceId id) const noexcept;
    std::optional<std::size_t> freeSlot() noexcept;

    std::unique_ptr<Voice[]> mVoices;
    // True while mix() runs.
    std::atomic<bool> mMixing{false};
    // Slots at or past this index have never been used: the mixing thread looks no further.
    std::atomic<std::size_t> mSlotsInUse{0};
    std::vector<Owner> mOwners;
    VoiceId mNextId = 1;
    // Mixing thread only: counts endings, so that takeEnded() can report them in order.
    std::uint64_t mEndings = 0;
    // Written by the mixing thread after each block.
    std::atomic<std::uint64_t> mFramesMixed{0};
    std::atomic<std::size_t> mLastBlockFrames{0};
};

}  // namespace platform
