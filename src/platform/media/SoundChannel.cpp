#include "platform/media/SoundChannel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "platform/app/Clock.h"
#include "platform/app/TimerQueue.h"
#include "platform/app/UncaughtErrors.h"

namespace platform {

namespace {

// The channels playing on the shared mixer, by voice; main thread only. Never destroyed: objects
// that outlive it at the process's exit (a sound manager kept in a static) still stop channels.
std::unordered_map<AudioMixer::VoiceId, std::shared_ptr<SoundChannel>>& playing() {
    static auto* const channels = new std::unordered_map<AudioMixer::VoiceId, std::shared_ptr<SoundChannel>>();
    return *channels;
}

// A voice's end is expected this much sooner than its frames left tell: an output that mixes as
// the clock moves (a headless run) has then always ended it by the first turn after it did.
constexpr double EARLY_FRAMES = 2.0;

// The shared timer of the playing channels, and what was last seen of the mixer's output.
struct EndingWatch {
    std::uint32_t timer = 0;
    std::uint64_t framesMixed = 0;
    // When the frames mixed were last seen to grow (never: stalled from the start).
    double mixingSeenAt = -std::numeric_limits<double>::infinity();
};

EndingWatch& watch() {
    static EndingWatch state;
    return state;
}

double mixMilliseconds(double frames) noexcept { return frames * 1000.0 / AudioMixer::SAMPLE_RATE; }

AudioMixer::Gains gainsOf(const SoundTransform& transform) noexcept {
    return {static_cast<float>(transform.leftGain()), static_cast<float>(transform.rightGain())};
}

}  // namespace

SoundChannel::SoundChannel(Token, double startTime, int loops, const SoundTransform& transform)
    : mAudio(std::make_shared<const PcmAudio>()), mStartTime(startTime), mLoops(loops), mTransform(transform) {}

std::shared_ptr<SoundChannel> SoundChannel::start(std::shared_ptr<const PcmAudio> audio, double startTime, int loops,
                                                  const SoundTransform& transform) {
    auto channel = waiting(startTime, loops, transform);
    channel->begin(std::move(audio));
    return channel->mState == State::Playing ? channel : nullptr;
}

std::shared_ptr<SoundChannel> SoundChannel::waiting(double startTime, int loops, const SoundTransform& transform) {
    return std::make_shared<SoundChannel>(Token{}, startTime, loops, transform);
}

void SoundChannel::begin(std::shared_ptr<const PcmAudio> audio) {
    if (mState != State::Waiting) return;
    mAudio = std::move(audio);
    const double startFrame = std::isfinite(mStartTime) ? mStartTime * mAudio->sampleRate / 1000.0 : 0.0;
    mVoice = AudioMixer::shared()->play(mAudio, startFrame, mLoops, gainsOf(mTransform));
    if (mVoice == 0) {
        mState = State::Ended;
        return;
    }
    mState = State::Playing;
    playing().emplace(mVoice, shared_from_this());
    expectEndIn(mixMilliseconds(AudioMixer::shared()->framesLeft(mVoice).value_or(0.0) - EARLY_FRAMES));
    watchEndings();
}

double SoundChannel::position() const {
    if (mState != State::Playing) return mFinalPosition;
    // A voice the mixer has finished but whose ending is not announced yet stands at the end.
    const std::optional<double> frame = AudioMixer::shared()->position(mVoice);
    return toMilliseconds(frame ? *frame : static_cast<double>(mAudio->frames()));
}

void SoundChannel::setSoundTransform(const SoundTransform& transform) {
    mTransform = transform;
    if (mState == State::Playing) AudioMixer::shared()->setGains(mVoice, gainsOf(transform));
}

void SoundChannel::stop() {
    if (mState == State::Waiting) mState = State::Ended;
    if (mState != State::Playing) return;
    mFinalPosition = position();
    mState = State::Ended;
    AudioMixer::shared()->stop(mVoice);
    // The registry may hold the last reference to this channel.
    const std::shared_ptr<SoundChannel> keepAlive = std::move(playing()[mVoice]);
    playing().erase(mVoice);
    watchEndings();
}

void SoundChannel::expectEndIn(double milliseconds) {
    mEndDue = Clock::realTime().milliseconds() + std::max(milliseconds, 0.0);
}

void SoundChannel::watchEndings() {
    EndingWatch& state = watch();
    TimerQueue::cancel(std::exchange(state.timer, 0));
    if (playing().empty()) return;
    double due = std::numeric_limits<double>::infinity();
    for (const auto& [voice, channel] : playing()) due = std::min(due, channel->mEndDue);
    state.timer = TimerQueue::schedule(due - Clock::realTime().milliseconds(), deliverEndings);
}

void SoundChannel::deliverEndings() {
    watch().timer = 0;
    const std::shared_ptr<AudioMixer>& mixer = AudioMixer::shared();
    for (const AudioMixer::VoiceId voice : mixer->takeEnded()) {
        const auto found = playing().find(voice);
        if (found == playing().end()) continue;
        const std::shared_ptr<SoundChannel> channel = std::move(found->second);
        playing().erase(found);
        UncaughtErrors::run([&channel] { channel->finish(); });
    }
    const double now = Clock::realTime().milliseconds();
    const double recheck = recheckDelay(now);
    for (const auto& [voice, channel] : playing()) {
        if (channel->mEndDue > now) continue;
        // A voice that ended since takeEnded() has no frames left: the next look announces it.
        const double left = mixMilliseconds(mixer->framesLeft(voice).value_or(0.0));
        channel->expectEndIn(std::max(left, recheck));
    }
    watchEndings();
}

// While an output pulls the mix, its next block plays the voice on (a frame sooner: an output that
// mixes a step's frames at each step is looked at on the next step); once nothing has been mixed for
// STALLED_RECHECK_MILLISECONDS, the voice waits that long.
double SoundChannel::recheckDelay(double now) {
    const AudioMixer& mixer = *AudioMixer::shared();
    EndingWatch& state = watch();
    const std::uint64_t mixed = mixer.framesMixed();
    if (mixed != state.framesMixed) {
        state.framesMixed = mixed;
        state.mixingSeenAt = now;
    }
    if (now - state.mixingSeenAt >= STALLED_RECHECK_MILLISECONDS) return STALLED_RECHECK_MILLISECONDS;
    return mixMilliseconds(static_cast<double>(mixer.lastBlockFrames()) - 1.0);
}

void SoundChannel::finish() {
    mState = State::Ended;
    mFinalPosition = toMilliseconds(static_cast<double>(mAudio->frames()));
    NativeEvent complete(SOUND_COMPLETE);
    dispatchEvent(complete);
}

double SoundChannel::toMilliseconds(double frame) const noexcept {
    return mAudio->sampleRate > 0 ? frame * 1000.0 / mAudio->sampleRate : 0.0;
}

}  // namespace platform
