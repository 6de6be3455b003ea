/*
 * Runs the sound manager through SDL's disk audio driver, which writes the mix as raw float stereo
 * samples into a file. The first check plays and then pauses the music. It waits by bytes written
 * rather than by time, then compares the RMS levels of 20-period blocks to find the ratio of
 * paused to full volume. The second check points the driver at a folder that does not exist, so no
 * device opens. It then checks that voices still start and end as run-loop frames pass. Fixture
 * files are written to a temporary folder set as the application directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/app/RunLoop.h"
#include "platform/fs/File.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/SdlAudioOutput.h"
#include "services/sound/SoundManager.h"
#include "support/MainLoopWaits.h"
#include "support/ManualTime.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"
#include "SoundFixtures.h"

namespace {

using platform::AudioMixer;
using services::SoundManager;
using testsupport::ScopedEnvironment;

// The size of the file; 0 while it cannot be read.
std::uintmax_t bytesWritten(const std::string& path) {
    // A file the driver has not yet created counts as 0 bytes instead of failing.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// Turns the main loop until SDL's disk driver has written `milliseconds` more of the mix into the
// stream file: counted in sound written, which a busy machine does not shorten as it would a span
// of wall time.
void runUntilWritten(const std::string& stream, int milliseconds) {
    // For 500 ms this is SAMPLE_RATE / 2 stereo frames, each 2 * sizeof(float) bytes.
    const std::uintmax_t stereoFrames = static_cast<std::uintmax_t>(milliseconds) * AudioMixer::SAMPLE_RATE / 1000;
    // Counted from the current size, so the wait measures only sound written after this call.
    const std::uintmax_t wanted = bytesWritten(stream) + stereoFrames * 2 * sizeof(float);
    // Gives up after a minute, reporting how far the file got.
    ASSERT_TRUE(testsupport::runUntil([&] { return bytesWritten(stream) >= wanted; }, std::chrono::minutes(1)))
        << "SDL wrote " << bytesWritten(stream) << " bytes of the " << wanted << " awaited";
}

std::vector<float> readFloats(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Trailing bytes that do not make a whole float are dropped.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::copy_n(bytes.data(), samples.size() * sizeof(float), reinterpret_cast<char*>(samples.data()));
    return samples;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // The upper middle value for an even count, and 0 when there is none.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

class SoundManagerSdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tone files are written before the application directory points at them, so loadFile
        // finds them.
        soundtest::writeManagerFiles(folder);
        platform::File::setApplicationDirectory(folder.native());
    }
    // Cleared so later tests do not load from this folder once it is removed.
    void TearDown() override { platform::File::setApplicationDirectory(""); }

    static void loadAll(SoundManager& manager) {
        manager.loadFile();
        // Loads complete on the main loop; nothing pending means every file has loaded or failed.
        ASSERT_TRUE(testsupport::runUntil([] { return !platform::MainLoop::hasPending(); }));
    }

    testsupport::TempFolder folder;
};

TEST_F(SoundManagerSdlTest, TheStreamWrittenBySdlDropsToFourTenthsWhenTheMusicPauses) {
    const std::string stream = folder.native("out.raw");
    {
        // Set before SdlAudioOutput opens, so SDL chooses the disk driver and writes to the stream
        // file.
        const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
        const ScopedEnvironment file("SDL_DISKAUDIOFILE", stream.c_str());
        const platform::SdlAudioOutput output;
        ASSERT_TRUE(output.isOpen());
        ASSERT_EQ(output.driver(), "disk");
        SoundManager manager;
        loadAll(manager);
        manager.playBgm();
        ASSERT_NO_FATAL_FAILURE(runUntilWritten(stream, 500));
        // Another 500 ms is written after the pause, so both volumes have enough blocks.
        manager.pauseBgm();
        ASSERT_NO_FATAL_FAILURE(runUntilWritten(stream, 500));
    }
    // Levels of 20-period blocks: the music at 1.0, then at 0.4 (blocks across the change, and the
    // silence before the music started, fall outside both bands).
    const std::vector<float> samples = readFloats(stream);
    // 20 periods of 98 stereo frames is 3920 floats; whole periods keep each block's level steady.
    constexpr std::size_t BLOCK = 20 * soundtest::PERIOD_FRAMES * 2;
    std::vector<double> levels;
    for (std::size_t at = 0; at + BLOCK <= samples.size(); at += BLOCK) {
        levels.push_back(soundtest::level(std::span<const float>(samples).subspan(at, BLOCK)));
    }
    const double loudest = levels.empty() ? 0.0 : *std::max_element(levels.begin(), levels.end());
    ASSERT_GT(loudest, 0.1) << "the music reached the written stream";
    std::vector<double> full;
    std::vector<double> paused;
    for (const double level : levels) {
        // Blocks above 0.8 of the loudest are full volume. Those between 0.25 and 0.55 lie around
        // 0.4; blocks across the change fall between the bands.
        if (level > 0.8 * loudest) full.push_back(level);
        if (level > 0.25 * loudest && level < 0.55 * loudest) paused.push_back(level);
    }
    // At least five blocks in each band, so each median comes from a steady run.
    ASSERT_GE(full.size(), 5u);
    ASSERT_GE(paused.size(), 5u);
    EXPECT_NEAR(median(paused) / median(full), 0.4, 0.008);
}

TEST_F(SoundManagerSdlTest, WithoutADeviceTheManagerRunsAndItsChannelsComplete) {
    const ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    // A path in a missing folder, so the disk driver cannot open and the output traces "No audio
    // device".
    const ScopedEnvironment file("SDL_DISKAUDIOFILE", "/nonexistent-folder/out.raw");
    const testsupport::ManualTime time;
    const testsupport::TraceCapture trace;
    const platform::SdlAudioOutput output;
    EXPECT_TRUE(trace.contains("No audio device"));
    SoundManager manager;
    loadAll(manager);
    manager.playBtn();
    manager.playGameover(false);
    // The button plays at once while the game-over sound waits on its timer, so there is one
    // voice.
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 1u);
    platform::RunLoop loop(nullptr);
    // Thirty frames after the call, the timer is due: the turn that begins then runs it.
    loop.runFrames(31);
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 1u) << "the button sound ended, the game-over sound began";
    loop.runFrames(13);
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 0u) << "and ended too";
}

}  // namespace
