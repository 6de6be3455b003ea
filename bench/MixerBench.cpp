// The audio thread's work per block: 16 voices mixed into one 1024-frame stereo block. The voices'
// audio is at 48 kHz and 22.05 kHz, mono and stereo, so every voice is resampled to the mixer's
// 44.1 kHz. The block lasts about 23 ms of sound; mixing it should take around 1 % of that and
// allocate nothing.
//
// mixer_block_us: microseconds per block; mixer_allocs_per_block: allocations per block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/AudioMixer.h"
#include "support/AllocationCounter.h"

namespace {

using platform::AudioMixer;
using platform::PcmAudio;

constexpr int VOICES = 16;
constexpr std::size_t BLOCK_FRAMES = 1024;

std::shared_ptr<const PcmAudio> tone(int sampleRate, int channels, double frequency) {
    auto audio = std::make_shared<PcmAudio>();
    audio->sampleRate = sampleRate;
    audio->channels = channels;
    const auto frames = static_cast<std::size_t>(sampleRate) * 5;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const auto value = static_cast<std::int16_t>(3000.0 * std::sin(frame * frequency * 6.283185307 / sampleRate));
        for (int channel = 0; channel < channels; ++channel) audio->samples.push_back(value);
    }
    return audio;
}

void BM_MixerBlock(benchmark::State& state) {
    AudioMixer mixer;
    for (int voice = 0; voice < VOICES; ++voice) {
        const bool high = voice % 2 == 0;
        mixer.play(tone(high ? 48000 : 22050, 1 + voice % 3 / 2, 220.0 + 40.0 * voice), 0.0, 1000, {0.5f, 0.4f});
    }
    std::vector<float> block(BLOCK_FRAMES * AudioMixer::CHANNELS);
    mixer.mix(block);
    const std::size_t before = testsupport::allocationCount();
    for (auto _ : state) {
        mixer.mix(block);
        benchmark::DoNotOptimize(block.data());
    }
    const auto allocations = static_cast<double>(testsupport::allocationCount() - before);
    if (mixer.voiceCount() != VOICES) state.SkipWithError("a voice ended during the benchmark");
    state.counters["mixer_allocs_per_block"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    state.counters["mixer_block_us"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixerBlock)->Unit(benchmark::kMicrosecond);

}  // namespace
