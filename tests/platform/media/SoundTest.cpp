/*
 * Tests Sound and SoundChannel against the shared AudioMixer with no audio output running. The
 * fixture pulls the mix itself, advances the manual clock by the time the pulled frames take, and
 * runs main loop turns to deliver events. A 100 ms MP3 tone, encoded once, is loaded into each
 * test's sound, and its decoded samples are the expected values for mixed output. A derived
 * fixture loads sounds from app: URLs through the main loop. TearDown stops the channels made
 * through the fixture and checks that no voice or timer is left behind.
 */
#include "platform/media/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/app/ManualClock.h"
#include "platform/app/RunLoop.h"
#include "platform/app/TimerQueue.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/SoundChannel.h"
#include "platform/fs/File.h"
#include "platform/net/IOErrorEvent.h"
#include "platform/net/URLRequest.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/system/DeviceProfile.h"
#include "platform/util/Error.h"
#include "support/MainLoopWaits.h"
#include "support/ManualRealTime.h"
#include "support/ManualTime.h"
#include "support/TempFolder.h"
#include "support/ToneMp3.h"
#include "support/TraceCapture.h"

namespace {

using platform::AudioMixer;
using platform::MainLoop;
using platform::NativeEvent;
using platform::Sound;
using platform::SoundChannel;
using platform::SoundTransform;

constexpr std::size_t TONE_FRAMES = 4410;  // 100 ms at 44.1 kHz
// Scales a 16-bit sample into [-1, 1): decoded() applies it so the sound's integer samples compare
// with the mixer's float output.
constexpr float UNIT = 1.0f / 32768.0f;

// Encoded once for the whole suite.
const std::vector<std::uint8_t>& toneMp3() {
    // A function-local static, so the encoder runs only on first use and every test shares the
    // same bytes.
    static const std::vector<std::uint8_t> bytes =
        testsupport::encodeMp3(testsupport::sineTone(TONE_FRAMES, 44100, 2), 44100, 2);
    return bytes;
}

// Sounds play on the shared mixer; no audio output runs in this executable, so the tests pull
// the mix themselves, as an output would: what they pull takes its time on the manual clock.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs work that earlier tests left queued on the main loop, before this test loads its
        // sound.
        MainLoop::runPending();
        sound->loadCompressedDataFromByteArray(mp3, static_cast<std::uint32_t>(mp3.size()));
    }
    void TearDown() override {
        // Only channels made by the fixture's play are listed here. A channel made with
        // sound->play directly must end by itself, or the voice count check below fails.
        for (const auto& channel : channels) channel->stop();
        // The turn delivers what the stops queued and runs due timers, so the checks see a settled
        // state.
        turn();
        ASSERT_EQ(AudioMixer::shared()->voiceCount(), 0u) << "a test left a voice playing";
        EXPECT_FALSE(platform::TimerQueue::nextDueTime()) << "no channel plays: nothing is watched";
    }

    std::shared_ptr<SoundChannel> play(double startTime, int loops, const std::optional<SoundTransform>& transform = {}) {
        // Each channel is kept so TearDown can stop it even when a test fails early.
        channels.push_back(sound->play(startTime, loops, transform));
        return channels.back();
    }

    void listen(SoundChannel& channel) {
        channel.addEventListener(SoundChannel::SOUND_COMPLETE,
                                 SoundChannel::NativeListener::of([this](NativeEvent& event) { events.push_back(event.type()); }));
    }

    std::vector<float> pull(std::size_t frames) const {
        std::vector<float> output(frames * AudioMixer::CHANNELS);
        AudioMixer::shared()->mix(output);
        // Advances the clock by the duration of the pulled frames. For example, 441 frames at
        // 44100 Hz is 10 ms, which is why position() reads 10.0 in the transform test.
        time.clock().advanceBy(static_cast<double>(frames) * 1000.0 / AudioMixer::SAMPLE_RATE);
        return output;
    }

    // A turn of the main loop: the timers due, then the work queued for it.
    static void turn() {
        platform::TimerQueue::runDue();
        MainLoop::runPending();
    }

    float decoded(std::size_t frame, int channel) const {
        // Samples are interleaved two per frame, so frame 441's right sample sits at index 883.
        return sound->audio()->samples[frame * 2 + static_cast<std::size_t>(channel)] * UNIT;
    }

    const testsupport::ManualTime time;
    const std::vector<std::uint8_t>& mp3 = toneMp3();
    std::shared_ptr<Sound> sound = std::make_shared<Sound>();
    std::vector<std::shared_ptr<SoundChannel>> channels;
    std::vector<std::string> events;
};

TEST_F(SoundTest, LengthIsTheExactDurationOfTheEncodedSamples) {
    EXPECT_DOUBLE_EQ(sound->length(), 100.0);
    ASSERT_EQ(sound->audio()->frames(), TONE_FRAMES);

    Sound part;
    // Half the bytes gives a shorter sound; the test only bounds its length between 0 and 100 ms.
    part.loadCompressedDataFromByteArray(mp3, static_cast<std::uint32_t>(mp3.size() / 2));
    EXPECT_GT(part.length(), 0.0) << "only the first bytesLength bytes are read";
    EXPECT_LT(part.length(), 100.0);

    Sound empty;
    const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'm', 'p', '3'};
    // bytesLength 7 covers the whole text, so the empty result comes from the content, not from a
    // cut.
    empty.loadCompressedDataFromByteArray(text, 7);
    EXPECT_EQ(empty.length(), 0.0) << "bytes without audio give an empty sound";
}

TEST_F(SoundTest, PlaysEveryLoopFromTheStartTimeThenCompletesOnALaterTurn) {
    // 50 ms is frame 2205: two loops of the second half.
    const std::shared_ptr<SoundChannel> channel = play(50.0, 2, SoundTransform(0.5));
    listen(*channel);
    const std::size_t half = TONE_FRAMES - 2205;
    // With loops 2, both plays start at 50 ms. Each play gives 4410 - 2205 = 2205 frames, so
    // pulling 4410 frames must end the channel exactly.
    const std::vector<float> output = pull(2 * half);
    for (const std::size_t frame : {std::size_t{0}, half - 1, half, 2 * half - 1}) {
        SCOPED_TRACE(frame);
        // frame % half maps each output frame back into the second half. For example, frame 2205
        // wraps to source 2205, the first frame of the second loop.
        const std::size_t source = 2205 + frame % half;
        EXPECT_FLOAT_EQ(output[frame * 2], decoded(source, 0) * 0.5f);
        EXPECT_FLOAT_EQ(output[frame * 2 + 1], decoded(source, 1) * 0.5f);
    }
    EXPECT_TRUE(events.empty()) << "soundComplete waits for the main loop";
    // The mixer ended the voice during pull, but the event is dispatched only by this main loop
    // turn.
    turn();
    EXPECT_EQ(events, std::vector<std::string>{"soundComplete"});
    EXPECT_DOUBLE_EQ(channel->position(), 100.0) << "a completed channel stands at the end";
    // Pulling and turning again after completion would reveal a second soundComplete if one were
    // sent.
    pull(10);
    turn();
    EXPECT_EQ(events.size(), 1u) << "soundComplete comes once";
}

TEST_F(SoundTest, ReportsPositionAndAppliesTransformChangesWhilePlaying) {
    const std::shared_ptr<SoundChannel> channel = play(0.0, 0);
    pull(441);
    EXPECT_DOUBLE_EQ(channel->position(), 10.0);
    // Changed mid-play: the very next pulled frame, 441, already uses the new full-right pan.
    channel->setSoundTransform(SoundTransform(1.0, 1.0));
    EXPECT_EQ(channel->soundTransform().pan(), 1.0);
    const std::vector<float> output = pull(1);
    EXPECT_EQ(output[0], 0.0f) << "full right pan silences the left side";
    EXPECT_FLOAT_EQ(output[1], decoded(441, 1));
}

TEST_F(SoundTest, StopEndsAChannelWithoutCompletion) {
    // 999 loops, so within the test only stop can end the channel.
    const std::shared_ptr<SoundChannel> channel = play(0.0, 999);
    listen(*channel);
    pull(882);
    channel->stop();
    EXPECT_DOUBLE_EQ(channel->position(), 20.0) << "a stopped channel keeps its position";
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 0u);
    // Pulling the whole tone and then turning shows that stop removed the voice and queued no
    // soundComplete.
    pull(TONE_FRAMES);
    turn();
    EXPECT_TRUE(events.empty());
}

TEST_F(SoundTest, AChannelNobodyHoldsPlaysToItsEndAndAnnouncesIt) {
    std::weak_ptr<SoundChannel> weak;
    {
        // Made with sound->play rather than the fixture's play, so the only holder in the test is
        // this scope's pointer until the scope closes.
        const std::shared_ptr<SoundChannel> channel = sound->play();
        listen(*channel);
        weak = channel;
    }
    ASSERT_FALSE(weak.expired()) << "the platform keeps a playing channel";
    pull(TONE_FRAMES);
    turn();
    EXPECT_EQ(events, std::vector<std::string>{"soundComplete"});
    EXPECT_TRUE(weak.expired()) << "and lets it go once it has completed";
}

TEST_F(SoundTest, EmptySoundsAndStartsPastTheEndCompleteAtOnce) {
    Sound empty;
    // The empty sound has no samples, so its channel must complete on the first turn instead of
    // waiting for audio.
    const std::shared_ptr<SoundChannel> silent = empty.play();
    // 500 ms lies past the 100 ms tone, so even three loops leave nothing to play.
    const std::shared_ptr<SoundChannel> late = play(500.0, 3);
    listen(*silent);
    listen(*late);
    pull(1);
    turn();
    EXPECT_EQ(events, (std::vector<std::string>{"soundComplete", "soundComplete"}));
}

// Real time in which a sound card pulls the mix in blocks of 1024 frames, each as the one before
// starts to be heard, but for a stall of its own (a device paused or held up) from `stallFrom` for
// `stallFor` ms. It notes when it ended the last voice.
class SoundCardClock : public platform::ManualClock {
public:
    // 1024 frames at 44100 Hz is about 23.2 ms, the largest delay a card that never stalls gets
    // for the announcement.
    static constexpr std::size_t BLOCK_FRAMES = 1024;

    SoundCardClock(double stallFrom, double stallFor) : mStallFrom(stallFrom), mStallFor(stallFor) {}

    // Each wait first advances manual time, then mixes every block whose start has been heard. A
    // block is pulled while mBlocks * 1024 is at most the heard frame count, so block 0 is mixed
    // at time 0 and each later block once the one before starts playing.
    void waitUntil(double time) override {
        platform::ManualClock::waitUntil(time);
        // Time spent in the stall, kept between 0 and mStallFor. For example, at 2500 ms with a
        // stall from 1990 ms lasting 3000 ms, 510 ms are stalled and 1990 ms are heard.
        const double stalled = std::clamp(milliseconds() - mStallFrom, 0.0, mStallFor);
        // Frames heard so far. For example, 1000 ms with no stall gives 44100 frames, so blocks 0
        // through 43 (44 blocks) have been mixed by then.
        const double heard = (milliseconds() - stalled) * AudioMixer::SAMPLE_RATE / 1000.0;
        std::vector<float> block(BLOCK_FRAMES * AudioMixer::CHANNELS);
        while (static_cast<double>(mBlocks * BLOCK_FRAMES) <= heard) {
            AudioMixer::shared()->mix(block);
            ++mBlocks;
            // Records only the first block after which the mixer has no voice, that is, when the
            // last voice ended.
            if (AudioMixer::shared()->voiceCount() == 0 && !mEndedAt) mEndedAt = milliseconds();
        }
    }

    std::optional<double> endedAt() const noexcept { return mEndedAt; }

private:
    double mStallFrom;
    double mStallFor;
    // Blocks mixed so far, which is also the index of the next block to mix.
    std::size_t mBlocks = 0;
    std::optional<double> mEndedAt;
};

// A game in a window at rest (its run paused) while a long sound plays muted, as its paused music
// does: the loop sleeps through the sound, woken only to see its end, which is announced on the
// first look after the mixer played it, also when the sound card stalled just before it.
TEST_F(SoundTest, AMutedSoundLeavesTheLoopAtRestAsleepTillItsEndIsAnnounced) {
    // About 23.2 ms, the most a card that keeps up can lag behind the voice's end.
    const double blockMilliseconds = SoundCardClock::BLOCK_FRAMES * 1000.0 / AudioMixer::SAMPLE_RATE;
    const struct {
        const char* card;
        double stallFrom;
        double stallFor;
        // The longest allowed delay between the mixer ending the voice and the soundComplete
        // listener running.
        double announcedWithin;
    } cases[] = {
        {"a sound card that never stalls", 0, 0, blockMilliseconds},
        {"a sound card stalled for 3 s 10 ms before the end", 1990, 3000,
         SoundChannel::STALLED_RECHECK_MILLISECONDS + blockMilliseconds},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.card);
        const auto realTime = std::make_shared<SoundCardClock>(example.stallFrom, example.stallFor);
        // The guard lives for one case only, so each case installs its own card clock.
        const testsupport::ManualRealTime installed(realTime);
        const auto stage = std::make_shared<platform::HeadlessStage>(platform::DeviceProfile::named("desktop"));
        stage->setAtRest(true);
        platform::RunLoop loop(stage, realTime, time.sharedClock());
        // Twenty plays of 100 ms.
        const std::shared_ptr<SoundChannel> channel = play(0.0, 20, SoundTransform(0.0));
        std::optional<double> announcedAt;
        channel->addEventListener(SoundChannel::SOUND_COMPLETE,
                                  SoundChannel::NativeListener::of([&] { announcedAt = realTime->milliseconds(); }));
        int turns = 0;
        // The 10 s cap stops the loop if soundComplete never arrives. The 2000 ms of plays plus a
        // 3000 ms stall fit well inside it.
        while (!announcedAt && realTime->milliseconds() < 10000) {
            loop.runFrames(1);
            ++turns;
        }
        ASSERT_TRUE(announcedAt) << "no soundComplete";
        ASSERT_TRUE(realTime->endedAt());
        EXPECT_GE(*announcedAt, *realTime->endedAt()) << "announced before the mixer ended it";
        EXPECT_LE(*announcedAt - *realTime->endedAt(), example.announcedWithin);
        // Turns per second of real time must stay within one above the recheck rate. A loop that
        // woke on every frame would go far past this.
        EXPECT_LE(turns * 1000.0 / *announcedAt, 1000.0 / SoundChannel::STALLED_RECHECK_MILLISECONDS + 1)
            << "wakes a second (" << turns << " in " << *announcedAt << " ms)";
    }
}

}  // namespace

namespace {

using platform::IOErrorEvent;

// Sounds made from files of a temporary application directory, loaded through the main loop.
class SoundFromUrlTest : public SoundTest {
protected:
    // The base SetUp runs first, so the fixture's MP3 bytes are ready to write. They sit beside a
    // file that begins with an ID3 tag but holds no audio.
    void SetUp() override {
        SoundTest::SetUp();
        folder.write("sounds/tone.mp3", mp3);
        folder.write("sounds/noise.mp3", "ID3 but no audio at all");
        platform::File::setApplicationDirectory(folder.native());
    }
    void TearDown() override {
        SoundTest::TearDown();
        // Cleared after the base TearDown, so the application directory does not outlive the
        // temporary folder.
        platform::File::setApplicationDirectory("");
    }

    std::shared_ptr<Sound> load(const std::string& url) {
        auto loaded = std::make_shared<Sound>(platform::URLRequest(url));
        // Both outcomes go into the shared events vector, so a test sees which one arrived and
        // that only one did.
        for (const char* type : {Sound::COMPLETE, IOErrorEvent::IO_ERROR}) {
            loaded->addEventListener(type, Sound::NativeListener::of([this](NativeEvent& event) {
                events.push_back(event.type());
                // Only the ioError event carries text; the dynamic_cast yields null for complete.
                if (const auto* error = dynamic_cast<const IOErrorEvent*>(&event)) errorText = error->text();
            }));
        }
        return loaded;
    }

    bool announced() {
        // Its result is asserted by the tests, so a load that never announces anything fails
        // instead of passing.
        return testsupport::runUntil([this] { return !events.empty(); });
    }

    testsupport::TempFolder folder;
    std::string errorText;
};

TEST_F(SoundFromUrlTest, LoadsAndDecodesInTheBackgroundAndPlaysWhatWasPlayedMeanwhile) {
    const std::shared_ptr<Sound> loaded = load("app:/sounds/tone.mp3");
    // Played before decoding ends: the channel waits, then starts from frame 0 with its transform
    // once the sound is ready.
    const std::shared_ptr<SoundChannel> early = loaded->play(0.0, 0, SoundTransform(0.5));
    const std::shared_ptr<SoundChannel> stopped = loaded->play();
    ASSERT_NE(early, nullptr) << "a sound still loading gives a channel";
    // Stopped while still waiting, so it must never reach the mixer.
    stopped->stop();
    EXPECT_EQ(loaded->length(), 0.0);
    // Both checks run before any main loop turn, and announcements arrive only through such turns.
    EXPECT_EQ(pull(1)[0], 0.0f) << "nothing plays before the sound is decoded";
    EXPECT_TRUE(events.empty()) << "nothing is announced inside the constructor";

    ASSERT_TRUE(announced());
    EXPECT_EQ(events, std::vector<std::string>{"complete"});
    EXPECT_DOUBLE_EQ(loaded->length(), 100.0);
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 1u) << "the waiting channel starts, the stopped one does not";
    const std::vector<float> output = pull(2);
    // output[2] is the left sample of the second pulled frame, so it matches decoded frame 1 at
    // half volume.
    EXPECT_FLOAT_EQ(output[2], decoded(1, 0) * 0.5f) << "it starts from the beginning with its transform";
    listen(*early);
    pull(TONE_FRAMES);
    turn();
    EXPECT_EQ(events.back(), "soundComplete");
}

TEST_F(SoundFromUrlTest, AFileThatIsMissingOrHoldsNoAudioFailsOnALaterTurnAndPlaysNothing) {
    for (const std::string name : {"missing.mp3", "noise.mp3"}) {
        SCOPED_TRACE(name);
        // Cleared for each name, so the equality below sees only this load's events.
        events.clear();
        const std::string url = "app:/sounds/" + name;
        const std::shared_ptr<Sound> failed = load(url);
        // 999 loops: if the failed sound played anything, its voice would still be counted in the
        // mixer.
        const std::shared_ptr<SoundChannel> waiting = failed->play(0.0, 999);
        ASSERT_TRUE(announced());
        EXPECT_EQ(events, std::vector<std::string>{"ioError"});
        EXPECT_EQ(errorText, "Error #2032: Stream Error. URL: " + url);
        EXPECT_EQ(failed->play(), nullptr) << "a failed sound gives no channel";
        EXPECT_EQ(AudioMixer::shared()->voiceCount(), 0u) << "what was played while loading stays silent";
        EXPECT_EQ(waiting->position(), 0.0);
    }
}

TEST_F(SoundFromUrlTest, AnErrorNobodyListensToIsTracedWithTheUrl) {
    const testsupport::TraceCapture trace;
    const auto missing = std::make_shared<Sound>(platform::URLRequest("app:/sounds/missing.mp3"));
    const auto noise = std::make_shared<Sound>(platform::URLRequest("app:/sounds/noise.mp3"));
    // Two lines are awaited, one traced by each sound with no ioError listener; they are expected
    // in the order the sounds were made.
    ASSERT_TRUE(testsupport::runUntil([&] { return trace.lines().size() >= 2; }));
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{
                                 "Error #2044: Unhandled ioError:. text=Error #2032: Stream Error. URL: app:/sounds/missing.mp3",
                                 "Error #2044: Unhandled ioError:. text=Error #2032: Stream Error. URL: app:/sounds/noise.mp3"}));
}

TEST_F(SoundTest, AnErrorInACompletionListenerIsTracedAndOtherChannelsStillComplete) {
    const std::shared_ptr<SoundChannel> failing = play(0.0, 0);
    const std::shared_ptr<SoundChannel> next = play(0.0, 0);
    // The throwing listener sits on the first channel; the second channel's listener must still
    // run on the same turn.
    failing->addEventListener(SoundChannel::SOUND_COMPLETE,
                              SoundChannel::NativeListener::of([] { throw platform::RangeError("listener failed"); }));
    listen(*next);
    pull(TONE_FRAMES);
    // Capture starts after the pull, so it records only what the turn traces.
    const testsupport::TraceCapture trace;
    turn();
    EXPECT_TRUE(trace.contains("RangeError: listener failed"));
    EXPECT_EQ(events, std::vector<std::string>{"soundComplete"});
}

}  // namespace
