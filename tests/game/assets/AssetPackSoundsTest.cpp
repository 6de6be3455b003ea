// The sounds of the asset pack: MPEG-1 layer III at 44.1 kHz and 128 kbit/s with the encoder's
// information frame (so the decoder drops the encoder delay and padding), each decoding to sound,
// and the music joining its end to its beginning without a gap or a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/assets/AssetPackTestSupport.h"
#include "platform/media/Mp3Decoder.h"
#include "platform/media/PcmAudio.h"

namespace {

using packtest::Bytes;

const char* const SOUNDS[] = {"bgm_1", "btn_1", "pass_1", "hit_1", "newRecord_1", "gameover_1"};

Bytes soundFile(const std::string& name) { return packtest::readFile(packtest::packFile("sounds/" + name + ".mp3")); }

// The first MPEG audio frame header after any ID3v2 tag.
std::uint32_t firstFrameHeader(const Bytes& mp3) {
    std::size_t at = 0;
    // An ID3v2 header is 10 bytes, and bytes 6 to 9 hold the tag size in 7 bits each: bytes 0, 0,
    // 2, 1 give 257, so the search starts at 267.
    if (mp3.size() > 10 && mp3[0] == 'I' && mp3[1] == 'D' && mp3[2] == '3') {
        at = 10 + (static_cast<std::size_t>(mp3[6]) << 21 | static_cast<std::size_t>(mp3[7]) << 14 |
                   static_cast<std::size_t>(mp3[8]) << 7 | mp3[9]);
    }
    for (; at + 4 <= mp3.size(); ++at) {
        // The frame sync is eleven set bits: 0xFF followed by a byte with its top three bits set.
        if (mp3[at] == 0xFF && (mp3[at + 1] & 0xE0) == 0xE0) {
            return static_cast<std::uint32_t>(mp3[at]) << 24 | static_cast<std::uint32_t>(mp3[at + 1]) << 16 |
                   static_cast<std::uint32_t>(mp3[at + 2]) << 8 | mp3[at + 3];
        }
    }
    // No frame found gives 0, which fails every field check in the test.
    return 0;
}

bool holdsEncoderInformation(const Bytes& mp3) {
    // Searches from byte 0, any ID3 tag included, but never past 1024 bytes or the file's end.
    const std::size_t firstFrameEnd = std::min<std::size_t>(mp3.size(), 1024);
    for (const std::string tag : {"Info", "Xing"}) {
        if (std::search(mp3.begin(), mp3.begin() + static_cast<std::ptrdiff_t>(firstFrameEnd), tag.begin(),
                        tag.end()) != mp3.begin() + static_cast<std::ptrdiff_t>(firstFrameEnd)) {
            return true;
        }
    }
    return false;
}

TEST(AssetPackSounds, EachIsA128KbitMp3At44100HzWithGaplessInformationThatDecodesToSound) {
    for (const char* name : SOUNDS) {
        SCOPED_TRACE(name);
        const Bytes mp3 = soundFile(name);
        ASSERT_FALSE(mp3.empty());
        const std::uint32_t header = firstFrameHeader(mp3);
        // Version sits in bits 19 to 20, layer in 17 to 18, bitrate index in 12 to 15 and sample
        // rate index in 10 to 11.
        EXPECT_EQ((header >> 19) & 0x3, 0x3u) << "MPEG-1";
        EXPECT_EQ((header >> 17) & 0x3, 0x1u) << "layer III";
        EXPECT_EQ((header >> 12) & 0xF, 9u) << "128 kbit/s";
        EXPECT_EQ((header >> 10) & 0x3, 0u) << "44100 Hz";
        EXPECT_TRUE(holdsEncoderInformation(mp3)) << "no information frame: the decoder could not drop the padding";
        const platform::PcmAudio audio = platform::Mp3Decoder::decode(mp3);
        EXPECT_EQ(audio.sampleRate, 44100);
        EXPECT_GT(audio.frames(), 0u);
        // At least one sample beyond 1000 in magnitude, so a file of near silence fails.
        EXPECT_TRUE(std::any_of(audio.samples.begin(), audio.samples.end(),
                                [](std::int16_t sample) { return std::abs(sample) > 1000; }))
            << "silent";
    }
}

double rms(const std::vector<std::int16_t>& samples, std::size_t first, std::size_t count) {
    double sum = 0.0;
    // Each square is computed in double; a count of zero would divide by zero, which the callers
    // avoid.
    for (std::size_t index = first; index < first + count; ++index) sum += double(samples[index]) * samples[index];
    return std::sqrt(sum / static_cast<double>(count));
}

TEST(AssetPackSounds, TheMusicLoopsWithoutAGapOrAJumpAtTheSeam) {
    const platform::PcmAudio music = platform::Mp3Decoder::decode(soundFile("bgm_1"));
    // Mono, so front and back are the very first and last samples of the one channel.
    ASSERT_EQ(music.channels, 1);
    const std::vector<std::int16_t>& samples = music.samples;
    // More than a second of samples, so the 10 ms windows below lie well inside the track.
    ASSERT_GT(samples.size(), 44100u);
    int largestStep = 0;
    // The largest jump between neighbouring samples anywhere in the track; the wrap from the last
    // sample to the first may be no larger.
    for (std::size_t index = 1; index < samples.size(); ++index) {
        largestStep = std::max(largestStep, std::abs(samples[index] - samples[index - 1]));
    }
    const int seam = std::abs(samples.front() - samples.back());
    EXPECT_LE(seam, largestStep) << "the loop jumps from " << samples.back() << " to " << samples.front();
    const std::size_t edge = 441;  // 10 ms
    const double overall = rms(samples, 0, samples.size());
    // The first and last 441 samples must each carry over a tenth of the track's overall level; a
    // quiet lead-in or tail would sound as a gap when the music repeats.
    EXPECT_GT(rms(samples, 0, edge), 0.1 * overall) << "the loop starts with a gap";
    EXPECT_GT(rms(samples, samples.size() - edge, edge), 0.1 * overall) << "the loop ends with a gap";
}

}  // namespace
