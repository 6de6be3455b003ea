/*
 * A stress test for AudioMixer. The main thread starts, changes, queries and stops voices for ten
 * seconds while a second thread keeps calling mix. Afterwards it checks that every mixed sample
 * stayed in range. It also checks the bookkeeping: each started voice was either stopped by the
 * main thread or reported once by takeEnded, and nothing else was reported.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "platform/media/AudioMixer.h"

namespace {

using platform::AudioMixer;
using platform::PcmAudio;

// Fills frames times channels samples with a sawtooth that rises in steps of 300 from -30000 to
// 29700 and repeats every 200 samples.
std::shared_ptr<const PcmAudio> tone(int sampleRate, int channels, std::size_t frames) {
    auto audio = std::make_shared<PcmAudio>();
    audio->sampleRate = sampleRate;
    audio->channels = channels;
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i) {
        audio->samples.push_back(static_cast<std::int16_t>((i % 200) * 300 - 30000));
    }
    return audio;
}

// The main thread starts, changes, stops and collects up to 32 voices as fast as it can while
// another thread mixes block after block, as an audio device's thread does. Run under the
// sanitizers (and ThreadSanitizer) this shows the two sides share nothing unguarded.
TEST(AudioMixerStressTest, VoicesStartAndEndForTenSecondsWhileAnotherThreadMixes) {
    constexpr std::size_t MAX_LIVE = 32;
    AudioMixer mixer;
    const std::vector<std::shared_ptr<const PcmAudio>> sounds = {
        tone(44100, 2, 3000), tone(22050, 1, 700), tone(48000, 2, 9000), tone(32000, 1, 64), tone(44100, 1, 1)};

    std::atomic<bool> finished{false};
    std::atomic<std::uint64_t> blocks{0};
    // A plain bool is enough because only the audio thread writes it and the main thread reads it
    // after join().
    bool outOfRange = false;
    std::thread audioThread([&] {
        std::vector<float> block(1024 * AudioMixer::CHANNELS);
        while (!finished.load()) {
            mixer.mix(block);
            // Written as a negated range test so that a NaN sample also counts as out of range.
            for (const float sample : block) outOfRange = outOfRange || !(sample >= -1.0f && sample <= 1.0f);
            blocks.fetch_add(1);
        }
    });

    // A fixed seed repeats the same choices on each run, though thread timing still varies.
    std::mt19937 random(25);
    std::set<AudioMixer::VoiceId> live;
    std::uint64_t started = 0;
    std::uint64_t stopped = 0;
    std::uint64_t reported = 0;
    std::uint64_t strayReports = 0;
    const auto collect = [&] {
        for (const AudioMixer::VoiceId voice : mixer.takeEnded()) {
            ++reported;
            // A voice missing from live was either stopped earlier or already reported, and both
            // count as stray.
            if (live.erase(voice) == 0) ++strayReports;
        }
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (live.size() < MAX_LIVE) {
            const auto& sound = sounds[random() % sounds.size()];
            const float gain = static_cast<float>(random() % 100) / 100.0f;
            const AudioMixer::VoiceId voice =
                mixer.play(sound, static_cast<double>(random() % 50), static_cast<int>(random() % 3), {gain, 1.0f - gain});
            // Stopped voices wait for the mixing thread to let go of them: a burst of stops faster
            // than it mixes can fill the table for a moment.
            if (voice != 0) {
                live.insert(voice);
                ++started;
            }
        }
        if (live.empty()) {
            std::this_thread::yield();
            continue;
        }
        // Picks a random live voice by stepping an iterator, since a set has no indexing.
        const AudioMixer::VoiceId some = *std::next(live.begin(), static_cast<long>(random() % live.size()));
        // Half of the picks (cases 2 and 3) only read the position; stop and setGains each take a
        // quarter.
        switch (random() % 4) {
            case 0:
                mixer.stop(some);
                // Removed from live at once, because a stopped voice is never reported by
                // takeEnded.
                live.erase(some);
                ++stopped;
                break;
            case 1:
                mixer.setGains(some, {0.5f, 0.25f});
                break;
            default:
                static_cast<void>(mixer.position(some));
                break;
        }
        collect();
    }
    // The flag is set before join() so the audio thread leaves its loop after the block it is
    // mixing.
    finished.store(true);
    audioThread.join();

    std::vector<float> block(1024 * AudioMixer::CHANNELS);
    // With the audio thread gone, the main thread mixes up to 100 more blocks so the remaining
    // voices play out and can be collected.
    for (int drain = 0; drain < 100 && mixer.voiceCount() > 0; ++drain) mixer.mix(block);
    collect();
    EXPECT_FALSE(outOfRange) << "every mixed sample lies within -1..1";
    EXPECT_GT(blocks.load(), 100u);
    EXPECT_GT(started, 10000u);
    EXPECT_EQ(strayReports, 0u) << "only voices that played out are reported, each once";
    EXPECT_TRUE(live.empty()) << live.size() << " voices were never reported";
    // Every start is counted exactly once: stopped by the main thread or reported as played out.
    EXPECT_EQ(started, stopped + reported);
}

}  // namespace
