/*
 * Runs a table of voices shared without locks by a control thread and a mixing thread. play, stop,
 * setGains and the queries run on the control thread and find each voice by its id in mOwners. mix
 * walks the slots below mSlotsInUse, renders each Playing voice with render and wrap, and
 * publishes playHead and framesLeft for the queries. Ownership of a slot passes through its atomic
 * State: the control thread fills the plain fields before it stores Playing, and the mixing thread
 * moves Playing to Ended or Stopping to Free. The shared_ptr in mOwners keeps each voice's audio
 * alive while the mixing thread reads it through a raw pointer.
 */
#include "platform/media/AudioMixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// Maps int16 samples to about -1..1: 32767 becomes just under 1, and -32768 becomes exactly -1.
constexpr float SAMPLE_SCALE = 1.0f / 32768.0f;

float finiteOrZero(float gain) noexcept {
    // A NaN or infinite gain becomes 0, so one bad gain cannot turn the whole mix into NaN.
    return std::isfinite(gain) ? gain : 0.0f;
}

}  // namespace

const std::shared_ptr<AudioMixer>& AudioMixer::shared() {
    static const std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>();
    return mixer;
}

// Both tables hold all MAX_VOICES slots from the start and are never resized, so the mixing thread
// never sees them move.
AudioMixer::AudioMixer() : mVoices(std::make_unique<Voice[]>(MAX_VOICES)), mOwners(MAX_VOICES) {}

AudioMixer::~AudioMixer() = default;

AudioMixer::VoiceId AudioMixer::play(std::shared_ptr<const PcmAudio> audio, double startFrame, int plays, Gains gains) {
    const std::optional<std::size_t> slot = freeSlot();
    if (!slot) return 0;
    Voice& voice = mVoices[*slot];
    // A negative start becomes 0, and so does a NaN or infinite one.
    const double start = std::isfinite(startFrame) ? std::max(startFrame, 0.0) : 0.0;
    voice.audio = audio.get();
    voice.startFrame = start;
    // Source frames per output frame: 22050 Hz audio gives 0.5, so each source frame spans two
    // output frames. Missing audio or a non-positive rate gives a step of 1.
    voice.step = audio && audio->sampleRate > 0 ? static_cast<double>(audio->sampleRate) / SAMPLE_RATE : 1.0;
    voice.position = start;
    voice.playsLeft = std::max(plays, 1);
    voice.gains.store(packGains(gains), std::memory_order_relaxed);
    voice.playHead.store(start, std::memory_order_relaxed);
    voice.framesLeft.store(remainingFrames(voice), std::memory_order_relaxed);
    const VoiceId id = mNextId++;
    mOwners[*slot] = Owner{id, std::move(audio)};
    // Stored last, after every plain field, so a mixing thread that sees Playing also sees the
    // filled voice.
    voice.state.store(State::Playing);
    // The scanned range only grows: freed slots below it are still visited.
    if (*slot >= mSlotsInUse.load()) mSlotsInUse.store(*slot + 1);
    return id;
}

void AudioMixer::stop(VoiceId id) {
    const std::optional<std::size_t> slot = slotOf(id);
    if (!slot) return;
    Voice& voice = mVoices[*slot];
    // With its id cleared, slotOf no longer finds the voice, so a later setGains, position or
    // second stop ignores it.
    mOwners[*slot].id = 0;
    State playing = State::Playing;
    if (!voice.state.compare_exchange_strong(playing, State::Stopping)) {
        // It had ended unreported: it is the control thread's alone.
        voice.state.store(State::Free);
        return;
    }
    // A block mixed from now on sees Stopping and leaves the voice alone; a block being mixed may
    // still read it, and then the mixing thread frees it.
    if (mMixing.load()) return;
    State stopping = State::Stopping;
    // When no block is being mixed, the voice goes straight to Free. The exchange fails without
    // harm if mixVoice has already freed it.
    voice.state.compare_exchange_strong(stopping, State::Free);
}

void AudioMixer::setGains(VoiceId id, Gains gains) {
    if (const std::optional<std::size_t> slot = slotOf(id)) {
        mVoices[*slot].gains.store(packGains(gains), std::memory_order_relaxed);
    }
}

std::optional<double> AudioMixer::position(VoiceId id) const {
    const std::optional<std::size_t> slot = slotOf(id);
    if (!slot) return std::nullopt;
    const Voice& voice = mVoices[*slot];
    // A Stopping or Ended voice reports nothing, even while slotOf still finds its id.
    if (voice.state.load() != State::Playing) return std::nullopt;
    return voice.playHead.load(std::memory_order_relaxed);
}

std::optional<double> AudioMixer::framesLeft(VoiceId id) const {
    const std::optional<std::size_t> slot = slotOf(id);
    if (!slot) return std::nullopt;
    const Voice& voice = mVoices[*slot];
    if (voice.state.load() != State::Playing) return std::nullopt;
    return voice.framesLeft.load(std::memory_order_relaxed);
}

std::size_t AudioMixer::voiceCount() const {
    const std::size_t used = mSlotsInUse.load(std::memory_order_relaxed);
    std::size_t count = 0;
    for (std::size_t slot = 0; slot < used; ++slot) {
        if (mVoices[slot].state.load() == State::Playing) ++count;
    }
    return count;
}

// Collects each Ended voice, frees its slot and sorts by endOrder, because slot order is not the
// order of ending: endings numbered 3, 1, 2 in slots 0, 1, 2 come back as slots 1, 2, 0.
std::vector<AudioMixer::VoiceId> AudioMixer::takeEnded() {
    std::vector<std::pair<std::uint64_t, VoiceId>> ended;
    const std::size_t used = mSlotsInUse.load(std::memory_order_relaxed);
    for (std::size_t slot = 0; slot < used; ++slot) {
        Voice& voice = mVoices[slot];
        if (voice.state.load() != State::Ended) continue;
        ended.emplace_back(voice.endOrder, mOwners[slot].id);
        // The owner, and with it the audio reference, is released while the state is still Ended,
        // which mixVoice skips.
        mOwners[slot] = Owner{};
        voice.state.store(State::Free);
    }
    std::sort(ended.begin(), ended.end());
    std::vector<VoiceId> ids;
    ids.reserve(ended.size());
    for (const auto& [order, id] : ended) ids.push_back(id);
    return ids;
}

void AudioMixer::mix(std::span<float> output) noexcept {
    // Raised before any voice is read, so a stop() called during the block leaves the freeing to
    // mixVoice.
    mMixing.store(true);
    // Voices add into the block, so it starts as silence and stays silence when no voice plays.
    std::fill(output.begin(), output.end(), 0.0f);
    const std::size_t used = mSlotsInUse.load();
    for (std::size_t slot = 0; slot < used; ++slot) mixVoice(mVoices[slot], output);
    for (float& sample : output) sample = std::clamp(sample, -1.0f, 1.0f);
    // Frames are interleaved stereo pairs: a block of 1024 floats counts 512 frames.
    const std::size_t frames = output.size() / CHANNELS;
    // A load followed by a store instead of fetch_add, since only one mixing thread writes this
    // counter.
    mFramesMixed.store(mFramesMixed.load(std::memory_order_relaxed) + frames, std::memory_order_relaxed);
    mLastBlockFrames.store(frames, std::memory_order_relaxed);
    mMixing.store(false);
}

void AudioMixer::mixVoice(Voice& voice, std::span<float> output) noexcept {
    State state = voice.state.load();
    // A voice stopped between blocks is freed here by the thread that last read its audio.
    if (state == State::Stopping) {
        voice.state.compare_exchange_strong(state, State::Free);
        return;
    }
    if (state != State::Playing) return;
    const bool playing = render(voice, unpackGains(voice.gains.load(std::memory_order_relaxed)), output);
    // Published after every block for position() and framesLeft() on the control thread.
    voice.playHead.store(voice.position, std::memory_order_relaxed);
    voice.framesLeft.store(remainingFrames(voice), std::memory_order_relaxed);
    if (playing) return;
    // Numbered before the exchange below, so takeEnded reads the final endOrder once it sees
    // Ended.
    voice.endOrder = ++mEndings;
    // stop() may have come while the voice was being mixed: then it is freed, not reported.
    if (!voice.state.compare_exchange_strong(state, State::Ended)) {
        State stopping = State::Stopping;
        voice.state.compare_exchange_strong(stopping, State::Free);
    }
}

bool AudioMixer::render(Voice& voice, Gains gains, std::span<float> output) noexcept {
    // A voice with no audio or no channels ends at once, so it still reaches Ended and is
    // reported.
    if (!voice.audio || voice.audio->channels <= 0) return false;
    const PcmAudio& audio = *voice.audio;
    const std::size_t frames = audio.frames();
    if (frames == 0) return false;
    const double end = static_cast<double>(frames);
    const std::size_t last = frames - 1;
    const std::int16_t* const samples = audio.samples.data();
    const auto stride = static_cast<std::size_t>(audio.channels);
    // Mono audio reads channel 0 for both sides. Channels beyond the second are skipped through
    // the stride.
    const std::size_t rightOffset = stride > 1 ? 1 : 0;
    // The sample scale is folded into the gains, so each sample takes one multiply.
    const float left = gains.left * SAMPLE_SCALE;
    const float right = gains.right * SAMPLE_SCALE;
    float* out = output.data();
    std::size_t remaining = output.size() / CHANNELS;
    while (remaining > 0) {
        if (voice.position >= end && !wrap(voice, end)) return false;
        // The frames this play can still give, so that the loop below needs no end test.
        const auto available = static_cast<std::size_t>(std::ceil((end - voice.position) / voice.step));
        // At least 1, so each pass makes progress: 10.5 frames left at step 0.5 gives ceil(21) =
        // 21 output frames in this run.
        const std::size_t run = std::min(remaining, std::max<std::size_t>(available, 1));
        double position = voice.position;
        for (std::size_t i = 0; i < run; ++i) {
            // Clamped to the last frame so interpolation never reads past the data. At the last
            // frame, next is the same frame.
            const std::size_t frame = std::min(static_cast<std::size_t>(position), last);
            const std::size_t next = std::min(frame + 1, last);
            // Position 4.25 mixes 75% of frame 4 with 25% of frame 5.
            const auto fraction = static_cast<float>(position - static_cast<double>(frame));
            const std::int16_t* from = samples + frame * stride;
            const std::int16_t* to = samples + next * stride;
            const float l = static_cast<float>(from[0]) + static_cast<float>(to[0] - from[0]) * fraction;
            const float r = static_cast<float>(from[rightOffset]) +
                            static_cast<float>(to[rightOffset] - from[rightOffset]) * fraction;
            out[0] += l * left;
            out[1] += r * right;
            out += CHANNELS;
            position += voice.step;
        }
        voice.position = position;
        remaining -= run;
    }
    // A block can end exactly at the end of the audio. wrap then decides whether the voice keeps
    // playing.
    return voice.position < end || wrap(voice, end);
}

bool AudioMixer::wrap(Voice& voice, double end) noexcept {
    while (voice.position >= end) {
        // Each pass through the end uses up one play. A start at or past the end would never play
        // a frame, so it ends the voice.
        if (--voice.playsLeft <= 0 || voice.startFrame >= end) return false;
        // Carries the overshoot into the next play: with end 100 and start 20, position 101.5
        // becomes 21.5.
        voice.position = voice.startFrame + (voice.position - end);
    }
    return true;
}

double AudioMixer::remainingFrames(const Voice& voice) noexcept {
    const double end = voice.audio ? static_cast<double>(voice.audio->frames()) : 0.0;
    const double play = std::max(end - voice.startFrame, 0.0);
    // With 100 frames, start 20, position 60, 3 plays left and step 0.5: (40 + 2 × 80) / 0.5 = 400
    // output frames.
    const double frames = std::max(end - voice.position, 0.0) + std::max(voice.playsLeft - 1, 0) * play;
    return frames / voice.step;
}

std::uint64_t AudioMixer::packGains(Gains gains) noexcept {
    // Both gains are packed into one 64-bit word, so the mixing thread reads a matching pair in a
    // single atomic load.
    return static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(finiteOrZero(gains.left))) << 32 |
           std::bit_cast<std::uint32_t>(finiteOrZero(gains.right));
}

AudioMixer::Gains AudioMixer::unpackGains(std::uint64_t packed) noexcept {
    return {std::bit_cast<float>(static_cast<std::uint32_t>(packed >> 32)),
            std::bit_cast<float>(static_cast<std::uint32_t>(packed))};
}

std::optional<std::size_t> AudioMixer::slotOf(VoiceId id) const noexcept {
    // 0 is never a live id: play returns it on failure, and stop and takeEnded clear owners to it.
    if (id == 0) return std::nullopt;
    const std::size_t used = mSlotsInUse.load(std::memory_order_relaxed);
    for (std::size_t slot = 0; slot < used; ++slot) {
        if (mOwners[slot].id == id) return slot;
    }
    return std::nullopt;
}

std::optional<std::size_t> AudioMixer::freeSlot() noexcept {
    // Takes the lowest Free slot, which keeps mSlotsInUse, and so the mixing thread's scan, as
    // short as it can be.
    for (std::size_t slot = 0; slot < MAX_VOICES; ++slot) {
        if (mVoices[slot].state.load() == State::Free) return slot;
    }
    return std::nullopt;
}

}  // namespace platform
