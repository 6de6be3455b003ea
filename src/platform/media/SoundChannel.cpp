#include "platform/media/SoundChannel.h"

#include <cmath>
#include <unordered_map>
#include <utility>

#include "platform/app/MainLoop.h"
#include "platform/app/UncaughtErrors.h"

namespace platform {

namespace {

// The channels playing on the shared mixer, by voice; main thread only.
std::unordered_map<AudioMixer::VoiceId, std::shared_ptr<SoundChannel>>& playing() {
    static std::unordered_map<AudioMixer::VoiceId, std::shared_ptr<SoundChannel>> channels;
    return channels;
}

bool endingsWatched = false;

AudioMixer::Gains gainsOf(const SoundTransform& transform) noexcept {
    return {static_cast<float>(transform.leftGain()), static_cast<float>(transform.rightGain())};
}

}  // namespace

SoundChannel::SoundChannel(Token, std::shared_ptr<const PcmAudio> audio, const SoundTransform& transform)
    : mAudio(std::move(audio)), mTransform(transform) {}

std::shared_ptr<SoundChannel> SoundChannel::start(std::shared_ptr<const PcmAudio> audio, double startTime, int loops,
                                                  const SoundTransform& transform) {
    auto channel = std::make_shared<SoundChannel>(Token{}, std::move(audio), transform);
    const double startFrame = std::isfinite(startTime) ? startTime * channel->mAudio->sampleRate / 1000.0 : 0.0;
    channel->mVoice = AudioMixer::shared()->play(channel->mAudio, startFrame, loops, gainsOf(transform));
    channel->mPlaying = true;
    playing().emplace(channel->mVoice, channel);
    watchEndings();
    return channel;
}

double SoundChannel::position() const {
    if (!mPlaying) return mFinalPosition;
    // A voice the mixer has finished but whose ending is not announced yet stands at the end.
    const std::optional<double> frame = AudioMixer::shared()->position(mVoice);
    return toMilliseconds(frame ? *frame : static_cast<double>(mAudio->frames()));
}

void SoundChannel::setSoundTransform(const SoundTransform& transform) {
    mTransform = transform;
    if (mPlaying) AudioMixer::shared()->setGains(mVoice, gainsOf(transform));
}

void SoundChannel::stop() {
    if (!mPlaying) return;
    mFinalPosition = position();
    mPlaying = false;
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
    mPlaying = false;
    mFinalPosition = toMilliseconds(static_cast<double>(mAudio->frames()));
    NativeEvent complete(SOUND_COMPLETE);
    dispatchEvent(complete);
}

double SoundChannel::toMilliseconds(double frame) const noexcept {
    return mAudio->sampleRate > 0 ? frame * 1000.0 / mAudio->sampleRate : 0.0;
}

}  // namespace platform
