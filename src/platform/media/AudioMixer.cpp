#include "platform/media/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

constexpr float SAMPLE_SCALE = 1.0f / 32768.0f;

float sampleAt(const PcmAudio& audio, std::size_t frame, int channel) noexcept {
    const std::size_t index = frame * static_cast<std::size_t>(audio.channels) +
                              static_cast<std::size_t>(std::min(channel, audio.channels - 1));
    return static_cast<float>(audio.samples[index]) * SAMPLE_SCALE;
}

}  // namespace

const std::shared_ptr<AudioMixer>& AudioMixer::shared() {
    static const std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>();
    return mixer;
}

AudioMixer::VoiceId AudioMixer::play(std::shared_ptr<const PcmAudio> audio, double startFrame, int plays, Gains gains) {
    const std::lock_guard lock(mMutex);
    const VoiceId id = mNextId++;
    const double step = audio && audio->sampleRate > 0 ? static_cast<double>(audio->sampleRate) / SAMPLE_RATE : 1.0;
    const double start = std::isfinite(startFrame) ? std::max(startFrame, 0.0) : 0.0;
    mVoices.push_back(Voice{id, std::move(audio), start, start, step, std::max(plays, 1), gains});
    return id;
}

void AudioMixer::stop(VoiceId id) {
    const std::lock_guard lock(mMutex);
    std::erase_if(mVoices, [id](const Voice& voice) { return voice.id == id; });
}

void AudioMixer::setGains(VoiceId id, Gains gains) {
    const std::lock_guard lock(mMutex);
    if (Voice* voice = find(id)) voice->gains = gains;
}

std::optional<double> AudioMixer::position(VoiceId id) const {
    const std::lock_guard lock(mMutex);
    for (const Voice& voice : mVoices) {
        if (voice.id == id) return voice.position;
    }
    return std::nullopt;
}

std::size_t AudioMixer::voiceCount() const {
    const std::lock_guard lock(mMutex);
    return mVoices.size();
}

void AudioMixer::mix(std::span<float> output) {
    std::fill(output.begin(), output.end(), 0.0f);
    {
        const std::lock_guard lock(mMutex);
        std::erase_if(mVoices, [&](Voice& voice) {
            if (render(voice, output)) return false;
            mEnded.push_back(voice.id);
            return true;
        });
    }
    for (float& sample : output) sample = std::clamp(sample, -1.0f, 1.0f);
}

std::vector<AudioMixer::VoiceId> AudioMixer::takeEnded() {
    const std::lock_guard lock(mMutex);
    return std::exchange(mEnded, {});
}

bool AudioMixer::render(Voice& voice, std::span<float> output) noexcept {
    if (!voice.audio) return false;
    const PcmAudio& audio = *voice.audio;
    const std::size_t frames = audio.frames();
    const double end = static_cast<double>(frames);
    for (std::size_t at = 0; at + 1 < output.size(); at += CHANNELS) {
        if (voice.position >= end && !wrap(voice)) return false;
        const auto frame = static_cast<std::size_t>(voice.position);
        const auto fraction = static_cast<float>(voice.position - static_cast<double>(frame));
        const std::size_t next = frame + 1 < frames ? frame + 1 : frame;
        for (int channel = 0; channel < CHANNELS; ++channel) {
            const float from = sampleAt(audio, frame, channel);
            const float to = sampleAt(audio, next, channel);
            const float gain = channel == 0 ? voice.gains.left : voice.gains.right;
            output[at + static_cast<std::size_t>(channel)] += (from + (to - from) * fraction) * gain;
        }
        voice.position += voice.step;
    }
    return voice.position < end || wrap(voice);
}

bool AudioMixer::wrap(Voice& voice) noexcept {
    const double end = static_cast<double>(voice.audio->frames());
    while (voice.position >= end) {
        if (--voice.playsLeft <= 0 || voice.startFrame >= end) return false;
        voice.position = voice.startFrame + (voice.position - end);
    }
    return true;
}

AudioMixer::Voice* AudioMixer::find(VoiceId id) noexcept {
    for (Voice& voice : mVoices) {
        if (voice.id == id) return &voice;
    }
    return nullptr;
}

}  // namespace platform
