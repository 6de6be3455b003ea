#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/media/PcmAudio.h"
#include "platform/media/SoundChannel.h"
#include "platform/media/SoundTransform.h"
#include "platform/util/NativeEventDispatcher.h"

namespace platform {

// A sound decoded in full into memory, played any number of times at once on channels of the
// shared AudioMixer (heard once an SdlAudioOutput pulls from it).
class Sound : public NativeEventDispatcher {
public:
    Sound() = default;

    // Decodes the first `bytesLength` bytes (all when fewer) as MP3, replacing what the sound held.
    // Bytes that hold no audio leave the sound empty: length 0, and its channels end at once.
    void loadCompressedDataFromByteArray(std::span<const std::uint8_t> bytes, std::uint32_t bytesLength);

    // Duration in ms.
    double length() const noexcept { return mAudio->milliseconds(); }

    // Plays from `startTime` ms (negative or not a number: 0), `loops` times (0 and 1 both play
    // once), each time from `startTime`. A start at or past the end ends the channel at once.
    std::shared_ptr<SoundChannel> play(double startTime = 0.0, int loops = 0,
                                       const std::optional<SoundTransform>& transform = std::nullopt) const;

    const std::shared_ptr<const PcmAudio>& audio() const noexcept { return mAudio; }

private:
    std::shared_ptr<const PcmAudio> mAudio = std::make_shared<const PcmAudio>();
};

}  // namespace platform
