#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Decoded sound: 16-bit samples, interleaved when there are two channels.
struct PcmAudio {
    int sampleRate = 44100;
    int channels = 2;
    std::vector<std::int16_t> samples;

    // Samples per channel.
    std::size_t frames() const noexcept {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double milliseconds() const noexcept {
        return sampleRate > 0 ? static_cast<double>(frames()) * 1000.0 / sampleRate : 0.0;
    }
};

}  // namespace platform
