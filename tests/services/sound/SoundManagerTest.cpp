/*
 * Checks the sound manager against a clock-driven output. The fixture points the application
 * directory at a temporary folder and loads the tone files. It measures the mix by dropping what
 * was mixed, advancing the manual clock and running one run-loop turn. Each tone has its own
 * amplitude, so a measured level divided by that file's decoded level gives the volume it is heard
 * at. The checks cover music volume through stop, start, pause and mute, effects beside muted
 * music, the game-over delay, the music channel's loop limit, destroying the manager, and missing
 * or undecodable files.
 */
#include "services/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/app/RunLoop.h"
#include "platform/app/TimerQueue.h"
#include "platform/fs/File.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/ClockedAudioOutput.h"
#include "support/MainLoopWaits.h"
#include "support/ManualTime.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"
#include "SoundFixtures.h"

namespace {

using platform::AudioMixer;
using services::SoundManager;
using soundtest::managerFiles;

// A manager loading from a temporary application directory, heard through the clock-driven
// output: the tests step the manual clock and measure the level of what was mixed.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::File::setApplicationDirectory(folder.native());
    }

    void TearDown() override {
        // The manager is destroyed before the channel count is checked, so its music and timers
        // end first.
        manager.reset();
        // Effects still playing end, so that no channel outlives the test.
        time.clock().advanceBy(1000.0);
        turn();
        // Every voice has ended once the manager is gone and a second has passed.
        EXPECT_EQ(AudioMixer::shared()->voiceCount(), 0u);
        platform::File::setApplicationDirectory("");
    }

    // Loads the files there are; returns once every load has finished.
    void load() {
        manager = std::make_shared<SoundManager>();
        manager->loadFile();
        // Loads finish on the main loop; nothing pending means each file has loaded or failed.
        ASSERT_TRUE(testsupport::runUntil([] { return !platform::MainLoop::hasPending(); }));
    }

    static void turn() {
        platform::RunLoop loop(nullptr);
        // One turn, run after each clock advance, processes what that advance made due and mixes
        // the output.
        loop.runTurn();
    }

    // The level of the next `milliseconds` of the mix.
    double levelOver(double milliseconds) {
        // Drops earlier mix, so the level covers only this span.
        output.takeMixed();
        time.clock().advanceBy(milliseconds);
        turn();
        return soundtest::level(output.mixed());
    }

    // The volume the named file is heard at over the next 100 ms.
    double heardVolume(const std::string& file) { return levelOver(100.0) / managerFiles().at(file).level; }

    testsupport::ManualTime time;
    // takeMixed drops what was mixed; mixed reads what was mixed since.
    platform::ClockedAudioOutput output;
    testsupport::TempFolder folder;
    std::shared_ptr<SoundManager> manager;
};

TEST_F(SoundManagerTest, TheMusicVolumeFollowsRunsActivationAndMute) {
    soundtest::writeManagerFiles(folder);
    load();
    // Each step acts on the manager and gives the music volume expected over the next 100 ms.
    const struct {
        const char* step;
        std::function<void(SoundManager&)> action;
        double volume;
    } steps[] = {
        {"stop before any music", [](SoundManager& m) { m.stop(); }, 0.0},
        {"start after it changes nothing", [](SoundManager& m) { m.start(); }, 0.0},
        {"pauseBgm before any playBgm", [](SoundManager& m) { m.pauseBgm(); }, 0.0},
        {"playBgm", [](SoundManager& m) { m.playBgm(); }, 1.0},
        {"pauseBgm", [](SoundManager& m) { m.pauseBgm(); }, 0.4},
        {"stop", [](SoundManager& m) { m.stop(); }, 0.0},
        {"start after pauseBgm", [](SoundManager& m) { m.start(); }, 0.4},
        {"playBgm again", [](SoundManager& m) { m.playBgm(); }, 1.0},
        {"stop during a run", [](SoundManager& m) { m.stop(); }, 0.0},
        {"start during a run", [](SoundManager& m) { m.start(); }, 1.0},
        {"a volume set while stopped, then start",
         [](SoundManager& m) {
             // A volume set while stopped is heard once start resumes the music.
             m.stop();
             m.setSoundVolume(0.7);
             m.start();
         },
         0.7},
        {"mute", [](SoundManager& m) { m.setMute(true); }, 0.0},
        {"playBgm while muted", [](SoundManager& m) { m.playBgm(); }, 0.0},
        {"stop and start while muted",
         [](SoundManager& m) {
             m.stop();
             m.start();
         },
         0.0},
        {"unmute", [](SoundManager& m) { m.setMute(false); }, 1.0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.action(*manager);
        // The tolerance is 2% of the volume, but never below 0.01, which covers silence.
        EXPECT_NEAR(heardVolume("bgm_1.mp3"), step.volume, 0.02 * std::max(step.volume, 0.5));
        EXPECT_LE(AudioMixer::shared()->voiceCount(), 1u) << "one music channel at most";
    }
    // The final volume is the 1.0 heard after unmute, not the 0.7 set earlier.
    EXPECT_EQ(manager->soundVolume(), 1.0);
    EXPECT_FALSE(manager->mute());
}

TEST_F(SoundManagerTest, EffectsPlayAtTheirOwnVolumesWhileTheMusicIsMuted) {
    soundtest::writeManagerFiles(folder);
    load();
    // The music starts muted, so the only level heard is each effect's own.
    manager->setMute(true);
    manager->playBgm();
    const struct {
        const char* file;
        std::function<void(SoundManager&)> play;
        double volume;
    } effects[] = {
        {"btn_1.mp3", [](SoundManager& m) { m.playBtn(); }, 1.0},
        {"hit_1.mp3", [](SoundManager& m) { m.playHit(); }, 1.0},
        {"pass_1.mp3", [](SoundManager& m) { m.playPass(); }, 0.5},
        {"newRecord_1.mp3", [](SoundManager& m) { m.playGameover(true); }, 1.0},
    };
    for (const auto& effect : effects) {
        SCOPED_TRACE(effect.file);
        effect.play(*manager);
        // The pass sound plays at half volume and the others at full.
        EXPECT_NEAR(heardVolume(effect.file), effect.volume, 0.02 * effect.volume);
        EXPECT_EQ(AudioMixer::shared()->voiceCount(), 2u) << "the effect plays beside the muted music";
        // With the 100 ms just measured, that makes 250 ms, past each effect's 200 ms.
        time.clock().advanceBy(150.0);
        turn();
        EXPECT_EQ(AudioMixer::shared()->voiceCount(), 1u) << "and ends after its 200 ms";
    }
    EXPECT_NEAR(levelOver(100.0), 0.0, 1e-6) << "the music stays silent";
    // Called only to show that they add no voice.
    manager->playSlide();
    manager->endSlide();
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 1u) << "there is no slide sound";
}

TEST_F(SoundManagerTest, TheGameOverSoundWaitsThirtyFramesAndANewBestPlaysAtOnce) {
    soundtest::writeManagerFiles(folder);
    load();
    manager->playGameover(false);
    // One millisecond short of the delay, so there is no voice yet.
    time.clock().advanceBy(499.0);
    turn();
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 0u) << "nothing plays at 499 ms";
    time.clock().advanceBy(1.0);
    turn();
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 1u) << "the game-over sound starts at 500 ms";
    EXPECT_NEAR(heardVolume("gameover_1.mp3"), 1.0, 0.02);
    // 200 ms more ends the game-over sound before the new-best check.
    time.clock().advanceBy(200.0);
    turn();

    manager->playGameover(true);
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 1u) << "the new-best sound starts at once";
    EXPECT_NEAR(heardVolume("newRecord_1.mp3"), 1.0, 0.02);
}

TEST_F(SoundManagerTest, TheMusicChannelIsMadeOnceAndPlaysOnceMoreAfterItsLoops) {
    // 2450 frames: 999 loops last exactly 55.5 s.
    const soundtest::ToneFile shortMusic = soundtest::toneFile(25, 10000);
    folder.write("sounds/bgm_1.mp3", shortMusic.mp3);
    load();
    // Five calls still make one channel.
    for (int call = 0; call < 5; ++call) manager->playBgm();
    // Paused, so the music plays at 0.4 for the rest of the check.
    manager->pauseBgm();
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 1u);
    // One-second steps up to 55.4 s confirm that the one channel lasts through the loops.
    while (time.clock().milliseconds() < 55400.0) {
        output.takeMixed();
        time.clock().advanceBy(1000.0);
        turn();
        ASSERT_EQ(AudioMixer::shared()->voiceCount(), 1u) << "at " << time.clock().milliseconds() << " ms";
    }
    // Lands exactly at 55,500 ms, the end of the 999 loops.
    time.clock().advanceBy(55500.0 - time.clock().milliseconds());
    turn();
    ASSERT_EQ(AudioMixer::shared()->voiceCount(), 1u) << "after 999 loops the music plays once more";
    EXPECT_NEAR(levelOver(50.0) / shortMusic.level, 0.4, 0.008) << "at the volume the music had";
    // The extra pass of 2450 frames, about 55.6 ms from 55,500 ms, has ended by 55,560 ms.
    time.clock().advanceBy(10.0);
    turn();
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 0u) << "once only";
    manager->playBgm();
    time.clock().advanceBy(1000.0);
    turn();
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 0u) << "the finished channel stays the music channel";
}

// The services' shutdown: nothing of the manager's sounds is left to play or to be watched.
TEST_F(SoundManagerTest, AManagerThatGoesStopsItsMusicAndTheEffectsStillPlaying) {
    soundtest::writeManagerFiles(folder);
    load();
    manager->playBgm();
    manager->playBtn();
    // The new best plays at once and the plain game-over waits on a timer: music, button and new
    // best make three voices.
    manager->playGameover(true);
    manager->playGameover(false);
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 3u);
    // Destroying the manager must end every voice and cancel the pending game-over timer.
    manager.reset();
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 0u);
    EXPECT_FALSE(platform::TimerQueue::nextDueTime()) << "a timer is left";
}

TEST_F(SoundManagerTest, MissingAndUndecodableFilesAreTracedOnceEachAndPlayNothing) {
    // Three files get bytes that are not MP3, and the other three are never written, which makes
    // six failures traced.
    const std::vector<std::string> undecodable = {"btn_1.mp3", "hit_1.mp3", "gameover_1.mp3"};
    for (const std::string& name : undecodable) folder.write("sounds/" + name, "not an mp3 at all");
    const testsupport::TraceCapture trace;
    load();
    ASSERT_EQ(trace.lines().size(), 6u);
    for (const char* name : {"bgm_1.mp3", "btn_1.mp3", "pass_1.mp3", "hit_1.mp3", "newRecord_1.mp3", "gameover_1.mp3"}) {
        EXPECT_EQ(std::count_if(trace.lines().begin(), trace.lines().end(),
                                [&](const std::string& line) { return line.find("sounds/" + std::string(name)) != std::string::npos; }),
                  1)
            << name;
    }
    // Every play, pause, run and mute call goes to sounds that failed to load.
    manager->playBgm();
    manager->playBtn();
    manager->playHit();
    manager->playPass();
    manager->playGameover(true);
    manager->playGameover(false);
    manager->pauseBgm();
    manager->stop();
    manager->start();
    manager->setMute(true);
    manager->playBgm();
    // 600 ms is past the 500 ms game-over delay, so a delayed play would also show here.
    EXPECT_NEAR(levelOver(600.0), 0.0, 1e-9);
    EXPECT_EQ(AudioMixer::shared()->voiceCount(), 0u);
    EXPECT_EQ(trace.lines().size(), 6u) << "playing a failed sound traces nothing more";
}

}  // namespace
