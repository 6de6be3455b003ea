/*
 * Plays the AudioMixer through an SDL audio device. The constructor starts SDL's audio subsystem
 * and opens the default device for float samples at the mixer's rate and channel count. SDL then
 * calls fill on its own thread to pull each buffer from the mixer. Without a device, a
 * ClockedAudioOutput drives the mixer instead.
 */
#include "platform/media/SdlAudioOutput.h"

#include <SDL.h>

#include <span>
#include <string>
#include <utility>

#include "platform/app/Trace.h"
#include "platform/media/AlsaErrorOutput.h"

namespace platform {

namespace {

constexpr Uint16 BUFFER_FRAMES = 1024;

// Runs on SDL's audio thread.
void SDLCALL fill(void* userData, Uint8* stream, int length) {
    auto* const mixer = static_cast<AudioMixer*>(userData);
    // length counts bytes, and with AUDIO_F32SYS each sample is one float.
    const std::span<float> output(reinterpret_cast<float*>(stream), static_cast<std::size_t>(length) / sizeof(float));
    mixer->mix(output);
}

}  // namespace

SdlAudioOutput::SdlAudioOutput(std::shared_ptr<AudioMixer> mixer) : mMixer(std::move(mixer)) {
    // Without a device the line traced below says so; ALSA's own lines would only repeat it.
    AlsaErrorOutput::silence();
    mSubsystemStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (mSubsystemStarted && open()) return;
    trace(std::string("[platform] No audio device (") + SDL_GetError() + "): sounds play silently, timed by the clock");
    mFallback = std::make_unique<ClockedAudioOutput>(mMixer, ClockedAudioOutput::Keep::Nothing);
}

SdlAudioOutput::~SdlAudioOutput() {
    // Closing the device in the destructor body stops the callbacks before mMixer, which fill
    // reaches through userdata, is released.
    if (mDevice != 0) SDL_CloseAudioDevice(mDevice);
    if (mSubsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::open() {
    SDL_AudioSpec wanted{};
    wanted.freq = AudioMixer::SAMPLE_RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = AudioMixer::CHANNELS;
    wanted.samples = BUFFER_FRAMES;
    wanted.callback = fill;
    wanted.userdata = mMixer.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device takes.
    mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (mDevice == 0) return false;
    const char* const name = SDL_GetCurrentAudioDriver();
    mDriver = name ? name : "";
    // Unpausing starts the callbacks.
    SDL_PauseAudioDevice(mDevice, 0);
    return true;
}

}  // namespace platform
