/*
 * Makes test audio: sineTone computes 16-bit sine samples, and encodeMp3 writes them as raw
 * little-endian PCM into a temporary folder, runs lame on it through the shell and returns the MP3
 * bytes, removing the folder whether or not lame succeeded.
 */
#include "support/ToneMp3.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace testsupport {

std::vector<std::int16_t> sineTone(std::size_t frames, int sampleRate, int channels, double frequency,
                                   double amplitude) {
    std::vector<std::int16_t> samples;
    samples.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        // At 440 Hz and 44100 Hz, frame 25 has phase 2π·440·25/44100 ≈ 1.567, near the peak, so
        // with the default amplitude its value is about 12000.
        const double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / sampleRate;
        const auto value = static_cast<std::int16_t>(std::lround(amplitude * std::sin(phase)));
        samples.push_back(value);
        // Only a channel count of 2 adds a second sample per frame.
        if (channels == 2) samples.push_back(static_cast<std::int16_t>(-value));
    }
    return samples;
}

std::vector<std::uint8_t> encodeMp3(const std::vector<std::int16_t>& samples, int sampleRate, int channels, int kbps,
                                    const std::string& extraOptions) {
    static int serial = 0;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("qm-tone-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(folder);
    const std::filesystem::path raw = folder / "tone.raw";
    const std::filesystem::path mp3 = folder / "tone.mp3";
    {
        // The stream closes at the end of this block, so the file is complete before lame reads
        // it.
        std::ofstream out(raw, std::ios::binary);
        for (const std::int16_t sample : samples) {
            const auto bits = static_cast<std::uint16_t>(sample);
            out.put(static_cast<char>(bits & 0xFF));
            out.put(static_cast<char>(bits >> 8));
        }
    }
    std::ostringstream command;
    // lame takes the rate in kHz (44100 gives 44.1); "j" is joint stereo and "m" mono; paths
    // streamed from std::filesystem::path come out quoted.
    command << "lame --quiet -r -s " << sampleRate / 1000.0 << " --bitwidth 16 --signed --little-endian -m "
            << (channels == 2 ? "j" : "m") << " -b " << kbps << ' ' << extraOptions << ' ' << raw << ' ' << mp3
            << " 2>/dev/null";
    const int status = std::system(command.str().c_str());
    std::ifstream in(mp3, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove_all(folder);
    if (status != 0 || bytes.empty()) {
        throw std::runtime_error("could not encode a test tone with lame (install the Debian package lame): " +
                                 command.str());
    }
    return bytes;
}

}  // namespace testsupport
