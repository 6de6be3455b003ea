#include "platform/media/SoundChannel.h"

#include <cmath>
#include <unordered_map>
#include <utility>

#include "platform/app/MainLoop.h"
#include "platform/app/UncaughtErrors.h"

namespace platform {

namespace {

// The channels playing on the shared mixer, by voice; main thread only. Never destroyed: objects
// that outlive it at the process's exit (a sound manager kept in a static) still stop channels.
std::unordered_map<AudioMixer::VoiceId, std::shared_ptr<SoundChannel>>& playing() {
    static auto* const channels = new std::unordered_map<AudioMixer::VoiceId, std::shared_ptr<SoundChannel>>();
    return *channels;
}

bool endingsWatched = false;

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
}

void SoundChannel::watchEndings() {
    if (endingsWatched) return;
    endingsWatched = true;
    MainLoop::post(deliverEndings);
}

// Runs once per turn of the main loop while channels play: announces the voices the mixer has
// finished since the last turn.
void SoundChannel::deliverEndings() {
    endingsWatched = false;
    for (const AudioMixer::VoiceId voice : AudioMixer::shared()->takeEnded()) {
        const auto found = playing().find(voice);
        if (found == playing().end()) continue;
        const std::shared_ptr<SoundChannel> channel = std::move(found->second);
        playing().erase(found);
        UncaughtErrors::run([&channel] { channel->finish(); });
    }
    if (!playing().empty()) watchEndings();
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
