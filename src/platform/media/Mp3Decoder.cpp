/*
 * Decodes in-memory MPEG audio into 16-bit PCM. withoutTags cuts the ID3 tags, then a fresh
 * MadDecoder walks the frames with libmad, synthesises each one and converts it with toSample. The
 * first frame fixes the sample rate and channel count. If that frame is a Xing/Info frame it is
 * not synthesised, and its gapless fields drive a final trim. Frames with damaged bodies are muted
 * rather than dropped, and other recoverable errors are skipped.
 */
#include "platform/media/Mp3Decoder.h"

#include <mad.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace platform {

namespace {

// The synthesis filter bank delays its output by this many samples; the encoder delay recorded in
// an information frame does not include it.
constexpr std::size_t DECODER_DELAY = 529;
constexpr std::size_t ID3V1_SIZE = 128;

// Encoders known to write the delay and padding after the "Xing"/"Info" fields.
constexpr std::array<const char*, 3> ENCODER_TAGS = {"LAME", "Lavf", "Lavc"};

// Encoder delay and end padding, in samples per channel.
struct Gapless {
    std::size_t delay = 0;
    std::size_t padding = 0;
};

std::uint32_t readBigEndian32(const std::uint8_t* bytes) noexcept {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

bool startsWith(std::span<const std::uint8_t> bytes, const char* text) noexcept {
    const std::size_t length = std::strlen(text);
    return bytes.size() >= length && std::memcmp(bytes.data(), text, length) == 0;
}

// The audio between a leading ID3v2 tag (or several) and a trailing ID3v1 tag.
std::span<const std::uint8_t> withoutTags(std::span<const std::uint8_t> bytes) noexcept {
    // A tag size is four 7-bit bytes, so a size byte with its high bit set marks no valid ID3v2
    // header and stops the stripping.
    while (bytes.size() >= 10 && startsWith(bytes, "ID3") && ((bytes[6] | bytes[7] | bytes[8] | bytes[9]) & 0x80) == 0) {
        // Example: size bytes 00 00 02 01 give 2 << 7 | 1 = 257, so the tag spans 267 bytes with
        // its header, or 277 when byte 5 sets the footer flag.
        const std::size_t size = static_cast<std::size_t>(bytes[6]) << 21 | static_cast<std::size_t>(bytes[7]) << 14 |
                                 static_cast<std::size_t>(bytes[8]) << 7 | bytes[9];
        const bool hasFooter = (bytes[5] & 0x10) != 0;
        const std::size_t tagSize = 10 + size + (hasFooter ? 10 : 0);
        // A size past the end empties the span instead of overrunning it.
        bytes = bytes.subspan(std::min(tagSize, bytes.size()));
    }
    if (bytes.size() >= ID3V1_SIZE && startsWith(bytes.last(ID3V1_SIZE), "TAG")) {
        bytes = bytes.first(bytes.size() - ID3V1_SIZE);
    }
    return bytes;
}

// Where a layer III frame's side information ends: the "Xing"/"Info" tag sits there.
std::size_t sideInfoEnd(const mad_header& header) noexcept {
    const bool mono = header.mode == MAD_MODE_SINGLE_CHANNEL;
    const bool mpeg1 = (header.flags & MAD_FLAG_LSF_EXT) == 0;
    // The LSF flag marks MPEG-2/2.5, whose side information is shorter. The 4 is the frame header,
    // and the CRC follows it when protection is on. Example: an unprotected MPEG-1 stereo frame
    // has its tag at 4 + 32 = 36.
    const std::size_t sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const std::size_t crc = (header.flags & MAD_FLAG_PROTECTION) != 0 ? 2 : 0;
    return 4 + crc + sideInfo;
}

// When `frame` is an encoder information frame: the delay and padding it records (zero when it
// records none).
std::optional<Gapless> readInformationFrame(const mad_header& header, std::span<const std::uint8_t> frame) noexcept {
    if (header.layer != MAD_LAYER_III) return std::nullopt;
    std::size_t at = sideInfoEnd(header);
    if (frame.size() < at + 8) return std::nullopt;
    const std::span<const std::uint8_t> tag = frame.subspan(at);
    if (!startsWith(tag, "Xing") && !startsWith(tag, "Info")) return std::nullopt;
    const std::uint32_t fields = readBigEndian32(tag.data() + 4);
    at += 8;
    if (fields & 0x1) at += 4;  // frame count
    if (fields & 0x2) at += 4;  // byte count
    if (fields & 0x4) at += 100;  // seek table
    if (fields & 0x8) at += 4;  // quality
    constexpr std::size_t DELAY_OFFSET = 21;
    // The frame is still an information frame and is dropped, but with zero delay and padding only
    // the decoder's own delay is trimmed later.
    if (frame.size() < at + DELAY_OFFSET + 3) return Gapless{};
    const std::span<const std::uint8_t> extension = frame.subspan(at);
    const bool known = std::any_of(ENCODER_TAGS.begin(), ENCODER_TAGS.end(),
                                   [&](const char* name) { return startsWith(extension, name); });
    if (!known) return Gapless{};
    const std::uint8_t* field = extension.data() + DELAY_OFFSET;
    // Delay is the high 12 bits and padding the low 12 bits of three bytes. Example: 24 01 20
    // gives a delay of 0x240 = 576 and padding of 0x120 = 288.
    return Gapless{static_cast<std::size_t>(field[0]) << 4 | field[1] >> 4,
                   static_cast<std::size_t>(field[1] & 0x0F) << 8 | field[2]};
}

// Rounds libmad's fixed-point sample (1.0 = MAD_F_ONE) to 16 bits, clipping at full scale.
std::int16_t toSample(mad_fixed_t value) noexcept {
    constexpr std::int64_t ONE = MAD_F_ONE;
    // Adding ONE >> 16, half of one 16-bit step, rounds to nearest, and the clamp holds values at
    // or beyond ±1.0 at full scale. With 28 fraction bits the shift is 13, so 0.5 (1 << 27)
    // becomes 16384 and ONE - 1 becomes 32767.
    const std::int64_t rounded = std::clamp<std::int64_t>(value + (ONE >> 16), -ONE, ONE - 1);
    return static_cast<std::int16_t>(rounded >> (MAD_F_FRACBITS + 1 - 16));
}

void appendFrame(const mad_pcm& pcm, int channels, std::vector<std::int16_t>& samples) {
    // channels comes from the first frame, so a later frame with a different channel count is
    // fitted to it: mono is duplicated, or stereo is averaged.
    const bool sourceStereo = pcm.channels == 2;
    for (unsigned i = 0; i < pcm.length; ++i) {
        const mad_fixed_t left = pcm.samples[0][i];
        const mad_fixed_t right = sourceStereo ? pcm.samples[1][i] : left;
        if (channels == 2) {
            samples.push_back(toSample(left));
            samples.push_back(toSample(right));
        } else {
            // Halving each side before adding keeps the sum within mad_fixed_t.
            samples.push_back(toSample(left / 2 + right / 2));
        }
    }
}

// Body errors leave a valid header: the frame is decoded as silence of its length.
bool isBodyError(mad_error error) noexcept {
    return (error & 0xFF00) == 0x0200;
}

class MadDecoder {
public:
    MadDecoder() {
        mad_stream_init(&mStream);
        mad_frame_init(&mFrame);
        mad_synth_init(&mSynth);
    }
    ~MadDecoder() {
        mad_synth_finish(&mSynth);
        mad_frame_finish(&mFrame);
        mad_stream_finish(&mStream);
    }
    MadDecoder(const MadDecoder&) = delete;
    MadDecoder& operator=(const MadDecoder&) = delete;

    PcmAudio decode(std::span<const std::uint8_t> audio) {
        // libmad reads up to MAD_BUFFER_GUARD bytes past the last frame.
        std::vector<std::uint8_t> buffer(audio.begin(), audio.end());
        buffer.resize(buffer.size() + MAD_BUFFER_GUARD, 0);
        mad_stream_buffer(&mStream, buffer.data(), buffer.size());
        PcmAudio result;
        std::optional<Gapless> gapless;
        bool first = true;
        while (true) {
            if (mad_frame_decode(&mFrame, &mStream) == -1) {
                // BUFLEN means the data is used up, and an unrecoverable error ends the decode.
                // Either way, what has been gathered so far is kept.
                if (mStream.error == MAD_ERROR_BUFLEN || !MAD_RECOVERABLE(mStream.error)) break;
                // Recoverable errors outside the body group leave no frame to use, so decoding
                // resumes at the next sync.
                if (!isBodyError(mStream.error)) continue;
                mad_frame_mute(&mFrame);
            }
            if (first) {
                first = false;
                result.sampleRate = static_cast<int>(mFrame.header.samplerate);
                result.channels = MAD_NCHANNELS(&mFrame.header);
                const std::span<const std::uint8_t> frameBytes(mStream.this_frame, mStream.next_frame);
                gapless = readInformationFrame(mFrame.header, frameBytes);
                // The information frame carries no audio.
                if (gapless) continue;
            }
            mad_synth_frame(&mSynth, &mFrame);
            appendFrame(mSynth.pcm, result.channels, result.samples);
        }
        if (gapless) trim(result, *gapless);
        return result;
    }

private:
    static void trim(PcmAudio& audio, const Gapless& gapless) {
        const std::size_t frames = audio.frames();
        // Recorded amounts longer than the stream cannot belong to it, so the audio is kept whole.
        if (gapless.delay + gapless.padding > frames) return;
        const std::size_t length = frames - gapless.delay - gapless.padding;
        // Example: 10000 frames with delay 576 and padding 288 give length 9136, beginning at 576
        // + 529 = 1105. The end clamps to 10000, so 8895 frames remain.
        const std::size_t begin = std::min(gapless.delay + DECODER_DELAY, frames);
        const std::size_t end = std::min(begin + length, frames);
        const auto channels = static_cast<std::size_t>(audio.channels);
        // The tail is cut first because cutting the head first would shift the offset of the end.
        audio.samples.erase(audio.samples.begin() + static_cast<std::ptrdiff_t>(end * channels), audio.samples.end());
        audio.samples.erase(audio.samples.begin(), audio.samples.begin() + static_cast<std::ptrdiff_t>(begin * channels));
    }

    mad_stream mStream{};
    mad_frame mFrame{};
    mad_synth mSynth{};
};

}  // namespace

PcmAudio Mp3Decoder::decode(std::span<const std::uint8_t> bytes) {
    // A new decoder for each call, so no libmad state carries over between streams.
    MadDecoder decoder;
    return decoder.decode(withoutTags(bytes));
}

}  // namespace platform
