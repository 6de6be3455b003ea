#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/AudioMixer.h"

namespace platform {

// Plays a mixer through SDL2's audio device: SDL's audio thread pulls the mix while the output
// exists. When no device can be opened (a machine without a sound card) the output falls back to
// SDL's "dummy" driver, which pulls at the real pace without making a sound, so channels still
// end and announce it. The application creates one at start-up.
class SdlAudioOutput {
public:
    explicit SdlAudioOutput(std::shared_ptr<AudioMixer> mixer = AudioMixer::shared());
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool isOpen() const noexcept { return mDevice != 0; }
    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...); empty when none opened.
    const std::string& driver() const noexcept { return mDriver; }

private:
    bool open();

    std::shared_ptr<AudioMixer> mMixer;
    bool mSubsystemStarted = false;
    std::uint32_t mDevice = 0;
    std::string mDriver;
};

}  // namespace platform
