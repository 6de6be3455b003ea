/*
 * Mixes audio at the pace of the installed Clock. The constructor begins following the current
 * clock and registers an observer. Each clock move turns the time since following began into a
 * frame count at the mixer's sample rate, then mixes only the frames not yet mixed, in blocks of
 * at most BLOCK_FRAMES. A different clock, or a reading that goes back, restarts the count without
 * mixing.
 */
#include "platform/media/ClockedAudioOutput.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "platform/app/Clock.h"

namespace platform {

namespace {
constexpr std::uint64_t BLOCK_FRAMES = 1024;
}  // namespace

ClockedAudioOutput::ClockedAudioOutput(std::shared_ptr<AudioMixer> mixer, Keep keep)
    : mMixer(std::move(mixer)), mKeep(keep), mBlock(BLOCK_FRAMES * AudioMixer::CHANNELS) {
    follow(Clock::current());
    // The observer captures this, so the destructor must remove it before the object goes.
    mObserver = Clock::addObserver([this] { onClockMoved(); });
}

ClockedAudioOutput::~ClockedAudioOutput() {
    Clock::removeObserver(mObserver);
}

std::vector<float> ClockedAudioOutput::takeMixed() noexcept {
    return std::exchange(mMixed, {});
}

void ClockedAudioOutput::follow(const Clock& clock) {
    mClock = &clock;
    mStartTime = mLastTime = clock.milliseconds();
    mFramesMixed = 0;
}

void ClockedAudioOutput::onClockMoved() {
    const Clock& clock = Clock::current();
    const double now = clock.milliseconds();
    if (&clock != mClock || now < mLastTime) {
        follow(clock);
        return;
    }
    mLastTime = now;
    // Measuring from mStartTime rather than adding up per-move deltas means the floor drops a
    // fraction only once, so rounding never accumulates across moves.
    const auto due = static_cast<std::uint64_t>(std::floor((now - mStartTime) * AudioMixer::SAMPLE_RATE / 1000.0));
    if (due > mFramesMixed) mixFrames(due - mFramesMixed);
}

void ClockedAudioOutput::mixFrames(std::uint64_t frames) {
    while (frames > 0) {
        const std::uint64_t count = std::min(frames, BLOCK_FRAMES);
        // The last block may be shorter, so the span covers only count frames of the reused
        // buffer.
        const std::span<float> block(mBlock.data(), static_cast<std::size_t>(count) * AudioMixer::CHANNELS);
        mMixer->mix(block);
        if (mKeep == Keep::Mix) mMixed.insert(mMixed.end(), block.begin(), block.end());
        mFramesMixed += count;
        frames -= count;
    }
}

}  // namespace platform
