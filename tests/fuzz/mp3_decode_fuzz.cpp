// Feeds arbitrary bytes as an MP3 file. Whatever the input, decoding must not crash and must give
// whole sample frames of one or two channels at a positive sample rate.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzCheck.h"
#include "platform/media/Mp3Decoder.h"

using fuzzsupport::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const platform::PcmAudio audio = platform::Mp3Decoder::decode(std::span<const std::uint8_t>(data, size));
    check(audio.channels == 1 || audio.channels == 2, "channel count other than one or two");
    check(audio.sampleRate > 0, "sample rate not positive");
    check(audio.samples.size() % static_cast<std::size_t>(audio.channels) == 0, "a partial sample frame");
    return 0;
}
