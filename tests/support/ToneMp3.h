#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// MP3 files made from generated tones for tests that decode or load sounds. Encoding runs the
// `lame` encoder (Debian package lame, installed by scripts/setup).
namespace testsupport {

// A sine tone of `frames` samples per channel, 16-bit, interleaved; the right channel of a
// stereo tone is the left one inverted, so channel mix-ups show.
std::vector<std::int16_t> sineTone(std::size_t frames, int sampleRate, int channels, double frequency = 440.0,
                                   double amplitude = 12000.0);

// Encodes interleaved 16-bit samples as MP3 at `kbps`; `extraOptions` are appended to lame's
// command line (for example "-t" to leave out the information frame). Throws std::runtime_error
// when lame is missing or fails.
std::vector<std::uint8_t> encodeMp3(const std::vector<std::int16_t>& samples, int sampleRate, int channels,
                                    int kbps = 128, const std::string& extraOptions = "");

}  // namespace testsupport
