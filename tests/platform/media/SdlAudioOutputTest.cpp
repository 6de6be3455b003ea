/*
 * Tests an SDL audio output that pulls a shared AudioMixer's voices, with the driver chosen
 * through SDL_AUDIODRIVER. With the dummy driver, voices play to their end while the output
 * exists, and nothing pulls once it is destroyed. When no device opens, voices advance by the
 * manual clock and one trace line reports it. With ALSA and no sound card, nothing reaches stderr.
 */
#include "platform/media/SdlAudioOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/media/AudioMixer.h"
#include "support/ManualTime.h"
#include "support/ScopedEnvironment.h"
#include "support/TraceCapture.h"

namespace {

using platform::AudioMixer;
using platform::SdlAudioOutput;
using testsupport::ScopedEnvironment;

// Two zero samples per frame give a silent buffer, so the tests can watch voices end without
// producing sound.
std::shared_ptr<const platform::PcmAudio> silence(std::size_t frames) {
    auto audio = std::make_shared<platform::PcmAudio>();
    audio->samples.assign(frames * 2, 0);
    return audio;
}

// Waits, at most a few seconds, until the output's thread has played every voice to its end.
bool playsOut(AudioMixer& mixer) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls every 5 ms. The 5 s deadline keeps a device thread that never finishes from hanging
    // the test.
    while (mixer.voiceCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return mixer.voiceCount() == 0;
}

TEST(SdlAudioOutputTest, PullsTheMixWhileItExists) {
    const ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    auto mixer = std::make_shared<AudioMixer>();
    const AudioMixer::VoiceId voice = mixer->play(silence(4410), 0.0, 1, {});
    {
        // The inner scope destroys the output before takeEnded and the second play, so both the
        // voice's end and the absence of pulling afterwards can be observed.
        const SdlAudioOutput output(mixer);
        ASSERT_TRUE(output.isOpen());
        EXPECT_EQ(output.driver(), "dummy");
        EXPECT_TRUE(playsOut(*mixer)) << "the device's thread mixes the voice to its end";
    }
    EXPECT_EQ(mixer->takeEnded(), std::vector<AudioMixer::VoiceId>{voice});

    mixer->play(silence(4410), 0.0, 1, {});
    // 200 ms pass with no output alive; a voice that is still counted shows that nothing mixed it
    // meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(mixer->voiceCount(), 1u) << "nothing pulls once the output is gone";
}

TEST(SdlAudioOutputTest, PlaysByTheClockWhenNoDeviceOpens) {
    // The disk driver cannot open a file in a folder that does not exist.
    const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    const ScopedEnvironment file("SDL_DISKAUDIOFILE", "/nonexistent-folder/out.raw");
    // Made before the output, so a voice played without a device moves only when the test advances
    // this clock.
    const testsupport::ManualTime time;
    auto mixer = std::make_shared<AudioMixer>();
    const AudioMixer::VoiceId voice = mixer->play(silence(4410), 0.0, 1, {});
    const testsupport::TraceCapture trace;
    const SdlAudioOutput output(mixer);
    EXPECT_FALSE(output.isOpen());
    ASSERT_EQ(trace.lines().size(), 1u) << "one line tells that there is no device";
    EXPECT_TRUE(trace.contains("No audio device"));
    // After 99 ms the voice is still alive, and 1 ms more ends it: 4410 frames take exactly 100 ms
    // of clock time.
    time.clock().advanceBy(99.0);
    EXPECT_EQ(mixer->voiceCount(), 1u) << "the voice progresses with the clock";
    time.clock().advanceBy(1.0);
    EXPECT_EQ(mixer->takeEnded(), std::vector<AudioMixer::VoiceId>{voice}) << "and ends on time, so channels complete";
}

// ALSA, which SDL tries on a machine without a sound server, prints every failed step of opening a
// device that is not there; the output's one line says it all.
TEST(SdlAudioOutputTest, WithoutASoundCardTheSoundLibraryPrintsNothingOfItsOwn) {
    const ScopedEnvironment driver("SDL_AUDIODRIVER", "alsa");
    const testsupport::TraceCapture trace;
    // Stderr is captured around both opening and destroying the output, so anything printed during
    // either step is seen.
    testing::internal::CaptureStderr();
    // std::optional lets the output be destroyed at a chosen point, before the stderr capture
    // ends.
    std::optional<SdlAudioOutput> output(std::in_place, std::make_shared<AudioMixer>());
    const bool opened = output->isOpen();
    output.reset();
    const std::string printed = testing::internal::GetCapturedStderr();
    // The skip comes only after the capture is released, because GTEST_SKIP returns from the test.
    if (opened) GTEST_SKIP() << "a sound card plays here";
    EXPECT_EQ(printed, "") << "what the sound library printed";
    ASSERT_EQ(trace.lines().size(), 1u) << "one line tells that there is no device";
    EXPECT_TRUE(trace.contains("No audio device"));
}

}  // namespace
