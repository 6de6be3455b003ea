#include "platform/media/Sound.h"

#include <algorithm>

#include "platform/media/Mp3Decoder.h"

namespace platform {

void Sound::loadCompressedDataFromByteArray(std::span<const std::uint8_t> bytes, std::uint32_t bytesLength) {
    const std::span<const std::uint8_t> data = bytes.first(std::min<std::size_t>(bytesLength, bytes.size()));
    mAudio = std::make_shared<const PcmAudio>(Mp3Decoder::decode(data));
}

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops, const std::optional<SoundTransform>& transform) const {
    return SoundChannel::start(mAudio, startTime, loops, transform.value_or(SoundTransform()));
}

}  // namespace platform
