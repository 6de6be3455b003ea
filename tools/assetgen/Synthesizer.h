#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace assetgen {

// Mono sound drawn note by note into a buffer of samples (-1 to 1 before mixing). In a looping
// buffer a note that rings past the end carries on at the start, so the loop's end joins its
// beginning as any two moments of the music do.
class Synthesizer {
public:
    enum class Wave { Sine, Triangle, Square, Noise };

    struct Tone {
        Wave wave = Wave::Sine;
        double start = 0.0;      // seconds
        double length = 0.1;     // seconds the tone is held
        double fromHz = 440.0;   // pitch at the start ...
        double toHz = 440.0;     // ... glides to this one over the length
        double gain = 0.5;
        double attack = 0.005;   // seconds of the rise
        double decay = 1.0;      // seconds for the level to fall to 1/e while held
        double release = 0.02;   // seconds of the fade after the length
    };

    // Throws std::invalid_argument for an unknown wave name ("sine", "triangle", "square", "noise").
    static Wave waveNamed(std::string_view name);
    // The frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb3".
    static double frequencyOf(std::string_view note);

    Synthesizer(int sampleRate, std::size_t frames, bool looping);

    void add(const Tone& tone);
    // The samples scaled so that the loudest one reaches `peak` of full scale, as 16-bit values.
    std::vector<std::int16_t> mixdown(double peak) const;

    int sampleRate() const noexcept { return mSampleRate; }

private:
    double sample(Wave wave, double phase);

    int mSampleRate;
    bool mLooping;
    std::vector<double> mBuffer;
    std::uint32_t mNoise = 0x9E3779B9u;
};

}  // namespace assetgen
