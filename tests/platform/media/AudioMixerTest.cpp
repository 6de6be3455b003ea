/*
 * Unit tests that check AudioMixer's mixed samples against values worked out by hand from short
 * ramps. They cover gains, mono on both sides, resampling by interpolation, looping from a start
 * frame, frames-left accounting, clamping the sum, stopping, the voice table's limit and NaN
 * gains. Expected values are written in units of 1/32768 so they read as the 16-bit source
 * samples.
 */
#include "platform/media/AudioMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using platform::AudioMixer;
using platform::PcmAudio;

// Frame f holds (f+1)*step on channel 0 and the negated value on other channels; step 100 in
// stereo gives 100,-100,200,-200 and so on.
std::shared_ptr<const PcmAudio> ramp(int sampleRate, int channels, std::size_t frames, std::int16_t step) {
    auto audio = std::make_shared<PcmAudio>();
    audio->sampleRate = sampleRate;
    audio->channels = channels;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const int sign = channel == 0 ? 1 : -1;
            audio->samples.push_back(static_cast<std::int16_t>(sign * static_cast<int>(frame + 1) * step));
        }
    }
    return audio;
}

std::vector<float> pull(AudioMixer& mixer, std::size_t frames) {
    // Prefilled with -2, which lies outside the clamped -1..1 range, so a sample mix failed to
    // write would stand out.
    std::vector<float> output(frames * AudioMixer::CHANNELS, -2.0f);
    mixer.mix(output);
    return output;
}

constexpr float UNIT = 1.0f / 32768.0f;

TEST(AudioMixerTest, PlaysStereoSamplesWithGainsThenSilence) {
    AudioMixer mixer;
    const AudioMixer::VoiceId voice = mixer.play(ramp(44100, 2, 3, 100), 0.0, 1, {0.5f, 2.0f});
    const std::vector<float> output = pull(mixer, 5);
    // Left is 0.5 times 100, 200, 300; right is 2 times -100, -200, -300. After the three frames
    // both sides are 0.
    const std::vector<float> expected = {50 * UNIT,  -200 * UNIT, 100 * UNIT, -400 * UNIT, 150 * UNIT,
                                         -600 * UNIT, 0,          0,          0,           0};
    ASSERT_EQ(output.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(output[i], expected[i]) << "sample " << i;
    EXPECT_EQ(mixer.takeEnded(), std::vector<AudioMixer::VoiceId>{voice});
    EXPECT_TRUE(mixer.takeEnded().empty()) << "an ending is reported once";
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(AudioMixerTest, ResamplesMonoToBothSidesByInterpolation) {
    AudioMixer mixer;
    mixer.play(ramp(22050, 1, 3, 1000), 0.0, 1, {});
    const std::vector<float> output = pull(mixer, 6);
    // At 22050 Hz each source frame covers two output frames. 1000, 2000, 3000 become 1000, 1500,
    // 2000, 2500, 3000, with the last value held at the end.
    const float expected[] = {1000, 1500, 2000, 2500, 3000, 3000};
    for (std::size_t frame = 0; frame < 6; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_FLOAT_EQ(output[frame * 2], expected[frame] * UNIT);
        EXPECT_FLOAT_EQ(output[frame * 2 + 1], expected[frame] * UNIT) << "mono plays on both sides";
    }
}

TEST(AudioMixerTest, LoopsFromTheStartFrameAcrossMixCalls) {
    AudioMixer mixer;
    mixer.play(ramp(44100, 1, 4, 1), 2.0, 3, {});
    std::vector<float> left;
    for (const std::size_t chunk : {1u, 3u, 2u, 2u}) {
        const std::vector<float> output = pull(mixer, chunk);
        for (std::size_t frame = 0; frame < chunk; ++frame) left.push_back(output[frame * 2] / UNIT);
    }
    // Starting at frame 2, values 3 and 4 play three times across chunks of 1+3+2+2 frames; the
    // last 2 frames are silent.
    EXPECT_EQ(left, (std::vector<float>{3, 4, 3, 4, 3, 4, 0, 0})) << "three plays of frames 2 and 3";
    EXPECT_EQ(mixer.takeEnded().size(), 1u);
}

// What an ending is expected from: the frames of the mix a voice has left, and how much and how
// often an output pulled.
TEST(AudioMixerTest, TellsTheFramesAVoiceHasLeftAcrossResamplingAndPlaysAndWhatWasMixed) {
    AudioMixer mixer;
    // At 22.05 kHz each frame of the audio lasts two of the mix: frames 1 to 3, three times.
    const AudioMixer::VoiceId voice = mixer.play(ramp(22050, 1, 4, 1), 1.0, 3, {});
    // 18 = 3 frames left from frame 1, times 2 output frames each, times 3 plays. After 5 frames
    // 13 remain, and after 12 more 1 remains.
    EXPECT_EQ(mixer.framesLeft(voice), 18.0);
    pull(mixer, 5);
    EXPECT_EQ(mixer.framesLeft(voice), 13.0);
    pull(mixer, 12);
    EXPECT_EQ(mixer.framesLeft(voice), 1.0) << "two plays done";
    EXPECT_EQ(mixer.framesMixed(), 17u);
    EXPECT_EQ(mixer.lastBlockFrames(), 12u);
    pull(mixer, 1);
    EXPECT_EQ(mixer.framesLeft(voice), std::nullopt) << "ended";
    EXPECT_EQ(mixer.takeEnded(), std::vector<AudioMixer::VoiceId>{voice});
}

TEST(AudioMixerTest, ClampsTheSumAndForgetsStoppedVoices) {
    AudioMixer mixer;
    const auto loud = ramp(44100, 2, 100, 300);
    const AudioMixer::VoiceId first = mixer.play(loud, 0.0, 1, {1.0f, 1.0f});
    const AudioMixer::VoiceId second = mixer.play(loud, 0.0, 1, {1.0f, 1.0f});
    std::vector<float> output = pull(mixer, 100);
    // Two voices at gain 1: frame 0 is 300+300. Frame 99 sums 30000+30000, well past full scale,
    // so output[198] and output[199] clamp to 1 and -1.
    EXPECT_FLOAT_EQ(output[0], 600 * UNIT);
    EXPECT_FLOAT_EQ(output[198], 1.0f) << "the sum is clamped at full scale";
    EXPECT_FLOAT_EQ(output[199], -1.0f);

    const AudioMixer::VoiceId third = mixer.play(loud, 10.0, 1, {});
    EXPECT_EQ(mixer.position(third), 10.0);
    mixer.setGains(third, {0.0f, 0.0f});
    // The first two voices ended at frame 100, so only the silenced third voice contributes.
    EXPECT_EQ(pull(mixer, 1)[0], 0.0f) << "gains apply to a playing voice";
    mixer.stop(third);
    EXPECT_EQ(mixer.position(third), std::nullopt);
    EXPECT_EQ(mixer.takeEnded(), (std::vector<AudioMixer::VoiceId>{first, second})) << "a stopped voice is not reported";
    // Ids keep counting up past a stopped voice. A start at frame 100 is the sound's end, so the
    // voice ends on the next mix.
    EXPECT_EQ(mixer.play(loud, 100.0, 5, {}), third + 1);
    pull(mixer, 1);
    EXPECT_EQ(mixer.takeEnded().size(), 1u) << "a start at the end ends at once, whatever the loops";
}

TEST(AudioMixerTest, RefusesVoicesPastItsTableAndReusesTheSlotsOfStoppedAndReportedOnes) {
    AudioMixer mixer;
    const auto audio = ramp(44100, 1, 4, 1);
    std::vector<AudioMixer::VoiceId> voices;
    for (std::size_t i = 0; i < AudioMixer::MAX_VOICES; ++i) voices.push_back(mixer.play(audio, 0.0, 1, {}));
    EXPECT_EQ(mixer.play(audio, 0.0, 1, {}), 0u) << "a full table refuses a voice";
    mixer.stop(voices[7]);
    const AudioMixer::VoiceId replacement = mixer.play(audio, 0.0, 1, {});
    ASSERT_NE(replacement, 0u) << "a stopped voice frees its place";
    // Four frames play every 4-frame voice out, so voices[8] had already ended when it was
    // stopped.
    pull(mixer, 4);
    mixer.stop(voices[8]);
    const std::vector<AudioMixer::VoiceId> ended = mixer.takeEnded();
    // MAX_VOICES started, minus the two stopped, plus the replacement, gives MAX_VOICES - 1
    // reports.
    EXPECT_EQ(ended.size(), AudioMixer::MAX_VOICES - 1);
    EXPECT_EQ(std::count(ended.begin(), ended.end(), replacement), 1);
    for (const std::size_t stopped : {7u, 8u}) {
        EXPECT_EQ(std::count(ended.begin(), ended.end(), voices[stopped]), 0)
            << "a stopped voice is not reported, even one that had ended";
    }
    EXPECT_NE(mixer.play(audio, 0.0, 1, {}), 0u) << "reported voices free their places";
}

TEST(AudioMixerTest, GainsThatAreNotNumbersSilenceTheirSide) {
    AudioMixer mixer;
    // A NaN left gain silences the left side; the right side keeps its -1000 sample at gain 1.
    mixer.play(ramp(44100, 2, 2, 1000), 0.0, 1, {std::nanf(""), 1.0f});
    const std::vector<float> output = pull(mixer, 1);
    EXPECT_EQ(output[0], 0.0f);
    EXPECT_FLOAT_EQ(output[1], -1000 * UNIT);
}

}  // namespace
