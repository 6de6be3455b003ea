/*
 * Synthesises mono sound into a buffer of doubles. waveNamed and frequencyOf turn the list's wave
 * and note names into a Wave and a pitch in Hz. add draws one enveloped, gliding tone by summing
 * it into the buffer, and mixdown scales the whole buffer to 16-bit samples. Every tone must be
 * added before mixdown, because its scale comes from the loudest sample of the sum. The noise
 * state carries across calls, so a noise tone depends on how many noise samples were drawn before
 * it.
 */
#include "assetgen/Synthesizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace assetgen {

Synthesizer::Wave Synthesizer::waveNamed(std::string_view name) {
    if (name == "sine") return Wave::Sine;
    if (name == "triangle") return Wave::Triangle;
    if (name == "square") return Wave::Square;
    if (name == "noise") return Wave::Noise;
    throw std::invalid_argument("unknown wave " + std::string(name));
}

double Synthesizer::frequencyOf(std::string_view note) {
    static constexpr int STEPS[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') throw std::invalid_argument("bad note " + std::string(note));
    int semitone = STEPS[note[0] - 'A'];
    std::size_t at = 1;
    if (note[at] == '#') {
        ++semitone;
        ++at;
    } else if (note[at] == 'b') {
        --semitone;
        ++at;
    }
    // A note with no octave, such as "C#", makes std::stoi throw std::invalid_argument.
    const int octave = std::stoi(std::string(note.substr(at)));
    // Example: "C#5" gives semitone 1 and octave 5, so fromA4 = 1 - 9 + 12 = 4 and the result is
    // 440 * 2^(4/12) ≈ 554.4 Hz; "Bb3" gives 10 - 9 - 12 = -11, about 233.1 Hz.
    const int fromA4 = semitone - 9 + (octave - 4) * 12;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

Synthesizer::Synthesizer(int sampleRate, std::size_t frames, bool looping)
    : mSampleRate(sampleRate), mLooping(looping), mBuffer(frames, 0.0) {}

double Synthesizer::sample(Wave wave, double phase) {
    // Only the fraction of the phase is used, so the accumulated phase may grow without bound.
    const double cycle = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return std::sin(2.0 * std::numbers::pi * cycle);
        case Wave::Triangle:
            // Runs from -1 at cycle 0 up to 1 at 0.5 and back down to -1.
            return 1.0 - 4.0 * std::abs(cycle - 0.5);
        case Wave::Square: {
            // The first odd harmonics only: a hollow, soft square without harsh aliasing.
            double sum = 0.0;
            for (int harmonic = 1; harmonic <= 7; harmonic += 2) {
                sum += std::sin(2.0 * std::numbers::pi * harmonic * cycle) / harmonic;
            }
            return sum * 0.9;
        }
        case Wave::Noise:
            // Noise ignores the phase: each call takes one xorshift step on the 32-bit state and
            // maps it to -1 up to just under 1.
            mNoise ^= mNoise << 13;
            mNoise ^= mNoise >> 17;
            mNoise ^= mNoise << 5;
            return static_cast<double>(mNoise) / 2147483648.0 - 1.0;
    }
    return 0.0;
}

void Synthesizer::add(const Tone& tone) {
    // Example at 44100 Hz: start 1.0 s, length 0.5 s and release 0.02 s write 22932 samples from
    // index 44100.
    const auto first = static_cast<std::size_t>(std::llround(tone.start * mSampleRate));
    const auto count = static_cast<std::size_t>(std::llround((tone.length + tone.release) * mSampleRate));
    double phase = 0.0;
    for (std::size_t index = 0; index < count; ++index) {
        const double time = static_cast<double>(index) / mSampleRate;
        const double held = std::min(time, tone.length);
        // The level rises linearly over the attack, decays exponentially only while held, and
        // after the length falls linearly to zero over the release.
        double level = std::min(1.0, time / tone.attack) * std::exp(-held / tone.decay);
        if (time > tone.length) level *= 1.0 - (time - tone.length) / tone.release;
        const double glide = std::min(1.0, time / tone.length);
        // The phase advances by the current frequency in cycles per sample, so the glide changes
        // pitch without a jump; after the length the pitch stays at toHz.
        phase += (tone.fromHz + (tone.toHz - tone.fromHz) * glide) / mSampleRate;
        std::size_t at = first + index;
        // In a looping buffer the tail wraps to the start; otherwise samples past the end are
        // dropped.
        if (mLooping) {
            at %= mBuffer.size();
        } else if (at >= mBuffer.size()) {
            break;
        }
        // Tones are summed, so overlapping ones can go past 1 before mixdown.
        mBuffer[at] += tone.gain * level * sample(tone.wave, phase);
    }
}

std::vector<std::int16_t> Synthesizer::mixdown(double peak) const {
    double loudest = 0.0;
    for (const double value : mBuffer) loudest = std::max(loudest, std::abs(value));
    // Example: a loudest sample of 2.0 and a peak of 0.9 give a scale of 14745.15, so 1.0 becomes
    // 14745; a silent buffer gives all zeros.
    const double scale = loudest > 0.0 ? peak * 32767.0 / loudest : 0.0;
    std::vector<std::int16_t> samples;
    samples.reserve(mBuffer.size());
    for (const double value : mBuffer) samples.push_back(static_cast<std::int16_t>(std::lround(value * scale)));
    return samples;
}

}  // namespace assetgen
