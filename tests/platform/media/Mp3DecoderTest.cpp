/*
 * Tests that Mp3Decoder turns MP3 bytes into PcmAudio. When the encoder's information frame is
 * present, it cuts encoder delay and padding, giving exactly the original frame count lined up
 * with the source; without it, it keeps whole 1152-sample frames. On empty, non-audio,
 * over-long-tag or truncated input it returns no samples, or as many as the data holds, rather
 * than throwing. Inputs are sine tones passed through the test-support encoder with its options
 * string.
 */
#include "platform/media/Mp3Decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/ToneMp3.h"

namespace {

using platform::Mp3Decoder;
using platform::PcmAudio;

// Root-mean-square difference between decoded and original samples, relative to the tone's
// amplitude. A lossy encoding stays within a few percent; samples shifted by even a few frames
// against the original do not.
double relativeError(const PcmAudio& decoded, const std::vector<std::int16_t>& original, double amplitude) {
    double sum = 0.0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        // Reads interleaved samples up to the original's length, which the caller's frame-count
        // assertion guarantees the decoded audio holds.
        const double difference = static_cast<double>(decoded.samples[i]) - original[i];
        sum += difference * difference;
    }
    // RMS over all interleaved samples divided by the amplitude. For example, an RMS of 600
    // against 12000 gives 0.05, the limit used below.
    return std::sqrt(sum / static_cast<double>(original.size())) / amplitude;
}

struct ToneCase {
    const char* name;
    std::size_t frames;
    int sampleRate;
    int channels;
    int kbps;
    const char* options;
};

TEST(Mp3DecoderTest, GivesExactlyTheEncodedSamplesAtTheirPlaces) {
    // 1000 frames is fewer than the 1152 samples of an MPEG-1 frame, so delay and padding take up
    // most of the encoded stream.
    const ToneCase cases[] = {
        {"MPEG-1 stereo", 20000, 44100, 2, 128, ""},
        {"MPEG-2 mono", 7000, 22050, 1, 64, ""},
        {"shorter than one frame", 1000, 48000, 2, 128, ""},
        {"with ID3v1 and ID3v2 tags", 20000, 44100, 2, 128, "--add-id3v2 --tt Meadow --ta Quartz"},
    };
    for (const ToneCase& tone : cases) {
        SCOPED_TRACE(tone.name);
        const std::vector<std::int16_t> samples = testsupport::sineTone(tone.frames, tone.sampleRate, tone.channels);
        const PcmAudio decoded =
            Mp3Decoder::decode(testsupport::encodeMp3(samples, tone.sampleRate, tone.channels, tone.kbps, tone.options));
        EXPECT_EQ(decoded.sampleRate, tone.sampleRate);
        EXPECT_EQ(decoded.channels, tone.channels);
        // Asserted rather than expected so that relativeError never reads past the decoded
        // samples.
        ASSERT_EQ(decoded.frames(), tone.frames) << "the information frame, encoder delay and padding are cut away";
        EXPECT_LT(relativeError(decoded, samples, 12000.0), 0.05) << "the samples line up with the original";
    }
}

TEST(Mp3DecoderTest, KeepsEveryFrameOfAStreamWithoutInformationFrame) {
    const std::vector<std::int16_t> samples = testsupport::sineTone(20000, 44100, 2);
    // Encoded with "-t", which here gives a stream without an information frame.
    const PcmAudio decoded = Mp3Decoder::decode(testsupport::encodeMp3(samples, 44100, 2, 128, "-t"));
    EXPECT_EQ(decoded.frames() % 1152, 0u) << "whole frames of 1152 samples";
    // 20000 samples need at least 18 frames, or 20736 samples, so untrimmed output is always
    // longer.
    EXPECT_GT(decoded.frames(), 20000u) << "delay and padding stay when nothing records them";
}

TEST(Mp3DecoderTest, BytesWithoutAudioGiveNoSamples) {
    const std::vector<std::uint8_t> mp3 = testsupport::encodeMp3(testsupport::sineTone(20000, 44100, 2), 44100, 2);
    // Keeps the first half of the file, so the stream ends in the middle of a frame.
    const std::vector<std::uint8_t> truncated(mp3.begin(), mp3.begin() + static_cast<std::ptrdiff_t>(mp3.size() / 2));
    const std::vector<std::uint8_t> text = {'{', '"', 'a', '"', ':', '1', '}'};
    // Every 0xFF byte could begin a frame sync, so the decoder has to reject 4096 candidate
    // headers.
    const std::vector<std::uint8_t> syncBytes(4096, 0xFF);
    // The size bytes take ID3's maximum of 7 bits each, claiming about 256 MiB against 10 bytes of
    // input.
    std::vector<std::uint8_t> hugeTag = {'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};

    EXPECT_EQ(Mp3Decoder::decode({}).frames(), 0u) << "empty";
    EXPECT_EQ(Mp3Decoder::decode(text).frames(), 0u) << "text";
    EXPECT_EQ(Mp3Decoder::decode(syncBytes).frames(), 0u) << "sync bits without valid headers";
    EXPECT_EQ(Mp3Decoder::decode(hugeTag).frames(), 0u) << "a tag claiming more bytes than there are";
    const PcmAudio part = Mp3Decoder::decode(truncated);
    EXPECT_GT(part.frames(), 0u) << "a cut-off stream decodes as far as it goes";
    // Half the bytes give fewer frames than the whole tone, showing that the decoder stops where
    // the data ends.
    EXPECT_LT(part.frames(), 20000u);
}

}  // namespace
