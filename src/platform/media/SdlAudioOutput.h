#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/AudioMixer.h"
#include "platform/media/ClockedAudioOutput.h"

namespace platform {

// Plays a mixer through SDL2's audio device, opened once at construction: SDL's audio thread pulls
// the mix while the output exists. When no device opens (a machine without a sound card) it traces
// one line and plays the mixer silently by the clock instead (ClockedAudioOutput, keeping nothing),
// so channels still progress and complete; the sound library prints nothing of its own meanwhile
// (AlsaErrorOutput). Start-up creates one output.
class SdlAudioOutput {
public:
    explicit SdlAudioOutput(std::shared_ptr<AudioMixer> mixer = AudioMixer::shared());
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Whether a device plays the mix (else the clock does).
    bool isOpen() const noexcept { return mDevice != 0; }
    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...); empty when none opened.
    const std::string& driver() const noexcept { return mDriver; }

private:
    bool open();

    std::shared_ptr<AudioMixer> mMixer;
    bool mSubsystemStarted = false;
    std::uint32_t mDevice = 0;
    std::string mDriver;
    std::unique_ptr<ClockedAudioOutput> mFallback;
};

}  // namespace platform
