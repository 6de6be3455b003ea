/*
 * Tests that ClockedAudioOutput pulls audio from an AudioMixer in step with the manual clock. Each
 * advance mixes the sample frames that the elapsed time covers at 44100 Hz, carrying leftover
 * fractions so nothing drifts. The mixed audio is kept as interleaved stereo floats until taken.
 * With Keep::Nothing the output still advances the voices but stores nothing, and once it is
 * destroyed the clock no longer drives the mixer.
 */
#include "platform/media/ClockedAudioOutput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/AudioMixer.h"
#include "support/ManualTime.h"

namespace {

using platform::AudioMixer;
using platform::ClockedAudioOutput;

// One step of a 16-bit sample as a float: sample value n mixes to n * SAMPLE_UNIT.
constexpr float SAMPLE_UNIT = 1.0f / 32768.0f;

// Mono samples 1, 2, 3, ... so that each mixed frame tells which frame of the audio it is.
std::shared_ptr<const platform::PcmAudio> counting(std::size_t frames) {
    auto audio = std::make_shared<platform::PcmAudio>();
    audio->channels = 1;
    // Counting starts at 1 so that a zero in the mix means silence, not the first frame.
    for (std::size_t frame = 0; frame < frames; ++frame) audio->samples.push_back(static_cast<std::int16_t>(frame + 1));
    return audio;
}

TEST(ClockedAudioOutputTest, MixesWhatTheManualClockMovesOverWithoutDriftAndKeepsIt) {
    const testsupport::ManualTime time;
    auto mixer = std::make_shared<AudioMixer>();
    ClockedAudioOutput output(mixer);
    const AudioMixer::VoiceId voice = mixer->play(counting(20000), 0.0, 1, {});
    EXPECT_TRUE(output.mixed().empty()) << "nothing is mixed before the clock moves";

    time.clock().advanceFrames(1);
    // 44100 / 60 = 735 sample frames, with two floats each because the output is stereo even
    // though the voice is mono.
    ASSERT_EQ(output.mixed().size(), 735u * 2) << "a frame of 1/60 s holds 735 sample frames";
    EXPECT_EQ(output.mixed()[0], 1 * SAMPLE_UNIT);
    // Index 734 * 2 + 1 is the right channel of frame 734, which holds the voice's 735th sample.
    EXPECT_EQ(output.mixed()[734 * 2 + 1], 735 * SAMPLE_UNIT);
    for (int frame = 1; frame < 60; ++frame) time.clock().advanceFrames(1);
    EXPECT_EQ(output.mixed().size(), 44100u * 2) << "sixty frames mix exactly one second";
    // The voice's 20000 frames end at frame 19999, and the mix is silent from frame 20000 on.
    EXPECT_EQ(output.mixed()[19999 * 2], 20000 * SAMPLE_UNIT);
    EXPECT_EQ(output.mixed()[20000 * 2], 0.0f);
    EXPECT_EQ(mixer->takeEnded(), std::vector<AudioMixer::VoiceId>{voice}) << "the voice played out by the clock";

    EXPECT_EQ(output.takeMixed().size(), 44100u * 2);
    // The clock counts milliseconds here. 0.01 ms is 0.441 of a sample frame, so nothing is mixed;
    // the next 0.02 brings the total to 1.323 frames, so one frame is mixed and the rest carries
    // over.
    time.clock().advanceBy(0.01);
    EXPECT_TRUE(output.mixed().empty()) << "less than a sample's time mixes nothing yet";
    time.clock().advanceBy(0.02);
    EXPECT_EQ(output.mixed().size(), 2u) << "the fractions add up";
    // Waiting until 2000 ms brings the total since the clock started to 88200 frames; the 44100
    // already taken leave 44100 stored.
    time.clock().waitUntil(2000.0);
    EXPECT_EQ(output.mixed().size() / 2, 88200u - 44100u) << "a clock waited on mixes too";

    // A second ManualTime installs a clock of its own. From its start, 10 ms is 441 frames.
    const testsupport::ManualTime restarted;
    output.takeMixed();
    restarted.clock().advanceBy(10.0);
    EXPECT_EQ(output.mixed().size(), 441u * 2) << "a newly installed clock is followed from its own start";
}

TEST(ClockedAudioOutputTest, KeepsNothingWhenToldAndStopsWithItsEnd) {
    const testsupport::ManualTime time;
    auto mixer = std::make_shared<AudioMixer>();
    // 882 frames: after 10 ms the voice has played 441 of them, so it is still playing when the
    // output goes away.
    mixer->play(counting(882), 0.0, 1, {});
    {
        const ClockedAudioOutput output(mixer, ClockedAudioOutput::Keep::Nothing);
        time.clock().advanceBy(10.0);
        EXPECT_TRUE(output.mixed().empty());
        EXPECT_EQ(mixer->position(1), 441.0) << "it still plays the voices";
    }
    // 100 ms would play the rest of the voice out, so a voice count of 1 shows that nothing
    // advanced it.
    time.clock().advanceBy(100.0);
    EXPECT_EQ(mixer->voiceCount(), 1u) << "nothing mixes once the output is gone";
}

}  // namespace
