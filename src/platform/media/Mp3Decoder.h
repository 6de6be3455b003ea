#pragma once

#include <cstdint>
#include <span>

#include "platform/media/PcmAudio.h"

namespace platform {

// Decodes a whole MPEG audio stream (layers I to III; MP3 in practice) with libmad. A leading
// ID3v2 tag and a trailing ID3v1 tag are skipped. When the first frame is an encoder information
// frame (a "Xing" or "Info" tag) it is dropped, and the encoder delay and padding recorded in its
// encoder extension are cut away, so the result holds exactly the samples that were encoded.
// Without such a frame every decoded frame is kept. Frames whose body is damaged decode as
// silence, so the timeline stays intact. Bytes holding no audio frame give no samples.
class Mp3Decoder {
public:
    Mp3Decoder() = delete;

    static PcmAudio decode(std::span<const std::uint8_t> bytes);
};

}  // namespace platform
