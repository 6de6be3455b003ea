/*
 * Keeps one xoshiro256** state per stream, each filled by SplitMix64 from the seed mixed with the
 * stream's index. next() advances a stream's state, or returns its scripted draws while some are
 * set. Both constructors and reseed fill the states through seedStream. The ids stream is seeded
 * only once, from systemSeed, in the constructor, and reseed passes over it, so mSeed plays no
 * part in it.
 */
#include "platform/util/RandomSource.h"

#include <sys/random.h>

#include <bit>
#include <chrono>
#include <utility>

#include "platform/util/ScriptedRandom.h"

namespace platform {

namespace {

// Spreads a 64-bit value over all bits; used to turn one seed into the streams' states.
std::uint64_t splitMix64(std::uint64_t& value) noexcept {
    std::uint64_t z = (value += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

RandomSource::RandomSource() : RandomSource(systemSeed()) {}

RandomSource::RandomSource(std::uint64_t seed) noexcept {
    reseed(seed);
    seedStream(static_cast<std::size_t>(Stream::Ids), systemSeed());
}

RandomSource& RandomSource::shared() noexcept {
    static RandomSource source;
    return source;
}

void RandomSource::reseed(std::uint64_t seed) noexcept {
    mSeed = seed;
    for (std::size_t stream = 0; stream < STREAM_COUNT; ++stream) {
        if (stream != static_cast<std::size_t>(Stream::Ids)) seedStream(stream, seed);
    }
}

// Each stream starts from its seed mixed with its own index, so the streams never share a sequence.
void RandomSource::seedStream(std::size_t stream, std::uint64_t seed) noexcept {
    // The multiplier is odd, so the indexes 0 to 3 give four different mixers for one seed. Stream
    // 0 with seed 0 starts from 0xD1B54A32D192ED03.
    std::uint64_t mixer = seed ^ (0xD1B54A32D192ED03ull * (stream + 1));
    for (std::uint64_t& word : mStreams[stream]) word = splitMix64(mixer);
}

double RandomSource::next(Stream stream) noexcept {
    if (const std::shared_ptr<ScriptedRandom>& script = mScripts[static_cast<std::size_t>(stream)]) return script->next();
    const std::uint64_t bits = nextBits(mStreams[static_cast<std::size_t>(stream)]);
    // The top 53 bits, scaled by 2^-53, give a double in [0, 1). All ones gives 1 - 2^-53, so the
    // result never reaches 1.
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

void RandomSource::script(Stream stream, std::shared_ptr<ScriptedRandom> draws) noexcept {
    mScripts[static_cast<std::size_t>(stream)] = std::move(draws);
}

std::uint64_t RandomSource::systemSeed() noexcept {
    std::uint64_t seed = 0;
    // Only a full 8-byte read counts. GRND_NONBLOCK makes the call fail instead of waiting when
    // the kernel pool is not ready, and the two clocks are XORed then.
    if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof seed)) return seed;
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count() ^
                       std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(ticks);
}

// xoshiro256**: fast, 256 bits of state, passes the usual statistical batteries.
std::uint64_t RandomSource::nextBits(State& state) noexcept {
    const std::uint64_t result = std::rotl(state[1] * 5, 7) * 9;
    const std::uint64_t shifted = state[1] << 17;
    state[2] ^= state[0];
    state[3] ^= state[1];
    state[1] ^= state[2];
    state[0] ^= state[3];
    state[2] ^= shifted;
    state[3] = std::rotl(state[3], 45);
    return result;
}

}  // namespace platform
