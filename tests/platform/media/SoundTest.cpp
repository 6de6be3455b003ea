#include "platform/media/Sound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/SoundChannel.h"
#include "support/ToneMp3.h"

namespace {

using platform::AudioMixer;
using platform::MainLoop;
using platform::NativeEvent;
using platform::Sound;
using platform::SoundChannel;
using platform::SoundTransform;

constexpr std::size_t TONE_FRAMES = 4410;  // 100 ms at 44.1 kHz
constexpr float UNIT = 1.0f / 32768.0f;

// Encoded once for the whole suite.
const std::vector<std::uint8_t>& toneMp3() {
    static const std::vector<std::uint8_t> bytes =
        testsupport::encodeMp3(testsupport::sineTone(TONE_FRAMES, 44100, 2), 44100, 2);
    return bytes;
}

// Sounds play on the shared mixer; no audio output runs in this executable, so the tests pull
// the mix themselves.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainLoop::runPending();
        sound->loadCompressedDataFromByteArray(mp3, static_cast<std::uint32_t>(mp3.size()));
    }
    void TearDown() override {
        for (const auto& channel : channels) channel->stop();
        MainLoop::runPending();
        ASSERT_EQ(AudioMixer::shared()->voiceCount(), 0u) << "a test left a voice playing";
    }

    std::shared_ptr<SoundChannel> play(double startTime, int loops, const std::optional<SoundTransform>& transform = {}) {
        channels.push_back(sound->play(startTime, loops, transform));
        return channels.back();
    }

    void listen(SoundChannel& channel) {
        channel.addEventListener(SoundChannel::SOUND_COMPLETE,
                                 SoundChannel::NativeListener::of([this](NativeEvent& event) { events.push_back(event.type()); }));
    }

    static std::vector<float> pull(std::size_t frames) {
        std::vector<float> output(frames * AudioMixer::CHANNELS);
        AudioMixer::shared()->mix(output);
        return output;
    }

    float decoded(std::size_t frame, int channel) const {
        return sound->audio()->samples[frame * 2 + static_cast<std::size_t>(channel)] * UNIT;
    }

    const std::vector<std::uint8_t>& mp3 = toneMp3();
    std::shared_ptr<Sound> sound = std::make_shared<Sound>();
    std::vector<std::shared_ptr<SoundChannel>> channels;
    std::vector<std::string> events;
};

TEST_F(SoundTest, LengthIsTheExactDurationOfTheEncodedSamples) {
    EXPECT_DOUBLE_EQ(sound->length(), 100.0);
    ASSERT_EQ(sound->audio()->frames(), TONE_FRAMES);

    Sound part;
    part.loadCompressedDataFromByteArray(mp3, static_cast<std::uint32_t>(mp3.size() / 2));
    EXPECT_GT(part.length(), 0.0) << "only the first bytesLength bytes are read";
    EXPECT_LT(part.length(), 100.0);

    Sound empty;
    const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'm', 'p', '3'};
    empty.loadCompressedDataFromByteArray(text, 7);
    EXPECT_EQ(empty.length(), 0.0) << "bytes without audio give an empty sound";
}

TEST_F(SoundTest, PlaysEveryLoopFromTheStartTimeThenCompletesOnALaterTurn) {
    // 50 ms is frame 2205: two loops of the second half.
    const std::shared_ptr<SoundChannel> channel = play(50.0, 2, SoundTransform(0.5));
    listen(*channel);
    const std::size_t half = TONE_FRAMES - 2205;
    const std::vector<float> output = pull(2 * half);
    for (const std::size_t frame : {std::size_t{0}, half - 1, half, 2 * half - 1}) {
        SCOPED_TRACE(frame);
        const std::size_t source = 2205 + frame % half;
        EXPECT_FLOAT_EQ(output[frame * 2], decoded(source, 0) * 0.5f);
        EXPECT_FLOAT_EQ(output[frame * 2 + 1], decoded(source, 1) * 0.5f);
    }
    EXPECT_TRUE(events.empty()) << "soundComplete waits for the main loop";
    MainLoop::runPending();
    EXPECT_EQ(events, std::vector<std::string>{"soundComplete"});
    EXPECT_DOUBLE_EQ(channel->position(), 100.0) << "a completed channel stands at the end";
    pull(10);
    MainLoop::runPending();
    EXPECT_EQ(events.size(), 1u) << "soundComplete comes once";
}

TEST_F(SoundTest, ReportsPositionAndAppliesTransformChangesWhilePlaying) {
    const std::shared_ptr<SoundChannel> channel = play(0.0, 0);
    pull(441);
    EXPECT_DOUBLE_EQ(channel->position(), 10.0);
    channel->setSoundTransform(SoundTransform(1.0, 1.0));
    EXPECT_EQ(channel->soundTransform().pan(), 1.0);
    const std::vector<float> output = pull(1);
    EXPECT_EQ(output[0], 0.0f) << "full right pan silences the left side";
    EXPECT_FLOAT_EQ(output[1], decoded(441, 1));
}

TEST_F(SoundTest, StopEndsAChannelWithoutCompletion) {
    const std::shared_ptr<SoundChannel> channel = play(0.0, 999);
    listen(*channel);
    pull(882);
    channel->stop();
    EXPECT_DOUBLE_EQ(channel->position(), 20.0) << "a stopped channel keeps its position";
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 0u);
    pull(TONE_FRAMES);
    MainLoop::runPending();
    EXPECT_TRUE(events.empty());
}

TEST_F(SoundTest, AChannelNobodyHoldsPlaysToItsEndAndAnnouncesIt) {
    std::weak_ptr<SoundChannel> weak;
    {
        const std::shared_ptr<SoundChannel> channel = sound->play();
        listen(*channel);
        weak = channel;
    }
    ASSERT_FALSE(weak.expired()) << "the platform keeps a playing channel";
    pull(TONE_FRAMES);
    MainLoop::runPending();
    EXPECT_EQ(events, std::vector<std::string>{"soundComplete"});
    EXPECT_TRUE(weak.expired()) << "and lets it go once it has completed";
}

TEST_F(SoundTest, EmptySoundsAndStartsPastTheEndCompleteAtOnce) {
    Sound empty;
    const std::shared_ptr<SoundChannel> silent = empty.play();
    const std::shared_ptr<SoundChannel> late = play(500.0, 3);
    listen(*silent);
    listen(*late);
    pull(1);
    MainLoop::runPending();
    EXPECT_EQ(events, (std::vector<std::string>{"soundComplete", "soundComplete"}));
}

}  // namespace
