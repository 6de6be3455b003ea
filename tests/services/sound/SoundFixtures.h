#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/media/Mp3Decoder.h"
#include "support/TempFolder.h"
#include "support/ToneMp3.h"

namespace soundtest {

using Bytes = std::vector<std::uint8_t>;

// 450 Hz at 44.1 kHz: a period is exactly 98 sample frames, so levels measured over whole periods
// do not depend on where a window starts.
constexpr std::size_t PERIOD_FRAMES = 98;
constexpr double TONE_FREQUENCY = 450.0;

// The RMS level (1 = full scale) of interleaved stereo samples, over the whole periods they hold.
inline double level(std::span<const float> stereo) {
    const std::size_t frames = stereo.size() / 2 / PERIOD_FRAMES * PERIOD_FRAMES;
    if (frames == 0) return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < frames * 2; ++i) sum += static_cast<double>(stereo[i]) * stereo[i];
    return std::sqrt(sum / static_cast<double>(frames * 2));
}

// A mono tone of whole periods at the given amplitude, encoded as MP3, with its decoded level.
struct ToneFile {
    Bytes mp3;
    double level;
};

inline ToneFile toneFile(std::size_t periods, double amplitude) {
    ToneFile file;
    file.mp3 = testsupport::encodeMp3(
        testsupport::sineTone(periods * PERIOD_FRAMES, 44100, 1, TONE_FREQUENCY, amplitude), 44100, 1);
    const platform::PcmAudio audio = platform::Mp3Decoder::decode(file.mp3);
    std::vector<float> stereo;
    for (const std::int16_t sample : audio.samples) stereo.insert(stereo.end(), 2, sample / 32768.0f);
    file.level = level(stereo);
    return file;
}

// The six files of the sound manager, each a tone of its own amplitude so that the mix tells which
// one plays and how loud. The music lasts one second, the effects 200 ms.
inline const std::map<std::string, ToneFile>& managerFiles() {
    static const std::map<std::string, ToneFile> files = {
        {"bgm_1.mp3", toneFile(450, 10000)},      {"btn_1.mp3", toneFile(90, 4000)},
        {"pass_1.mp3", toneFile(90, 6000)},       {"hit_1.mp3", toneFile(90, 5000)},
        {"newRecord_1.mp3", toneFile(90, 7000)}, {"gameover_1.mp3", toneFile(90, 3000)},
    };
    return files;
}

inline void writeManagerFiles(const testsupport::TempFolder& folder) {
    for (const auto& [name, file] : managerFiles()) folder.write("sounds/" + name, file.mp3);
}

}  // namespace soundtest
