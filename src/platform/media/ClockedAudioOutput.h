#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/AudioMixer.h"

namespace platform {

class Clock;

// Plays a mixer by the installed Clock instead of a sound device: each time the clock moves, it
// mixes, on the main thread, as many frames as the time passed holds. Under a ManualClock sounds
// progress and complete exactly as the clock is stepped, which tests and headless runs rely on.
// When asked to, it keeps what it mixed, for tests to measure. A new clock being installed starts
// the count afresh from its reading. Main thread only; one output at a time pulls a mixer.
class ClockedAudioOutput {
public:
    enum class Keep { Nothing, Mix };

    explicit ClockedAudioOutput(std::shared_ptr<AudioMixer> mixer = AudioMixer::shared(), Keep keep = Keep::Mix);
    ~ClockedAudioOutput();
    ClockedAudioOutput(const ClockedAudioOutput&) = delete;
    ClockedAudioOutput& operator=(const ClockedAudioOutput&) = delete;

    // What was mixed since construction or the last takeMixed(), interleaved left and right
    // (empty when nothing is kept).
    const std::vector<float>& mixed() const noexcept { return mMixed; }
    std::vector<float> takeMixed() noexcept;

private:
    void follow(const Clock& clock);
    void onClockMoved();
    void mixFrames(std::uint64_t frames);

    std::shared_ptr<AudioMixer> mMixer;
    Keep mKeep;
    std::uint32_t mObserver = 0;
    // The clock followed, its reading when following began, and the frames mixed since.
    const Clock* mClock = nullptr;
    double mStartTime = 0.0;
    double mLastTime = 0.0;
    std::uint64_t mFramesMixed = 0;
    std::vector<float> mMixed;
    std::vector<float> mBlock;
};

}  // namespace platform
