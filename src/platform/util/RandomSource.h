#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class ScriptedRandom;

// The system's one source of randomness. It keeps an independent stream per purpose, all derived
// from one seed, so that a run started with the same seed draws the same numbers in every stream
// whatever the other streams are asked for in between: the level generator's choices do not shift
// when a particle effect plays. The process-wide source is seeded from the operating system's
// random source unless a seed is given; seed() tells which seed is in force so that a run can be
// replayed. The ids stream is the exception: it is always seeded from the operating system and no
// seed restarts it, so that ids drawn from it cannot be foretold from the time of start and a seed
// given to replay a run never makes two installations draw the same ids. Main thread only.
class RandomSource {
public:
    enum class Stream : std::uint8_t { LevelGeneration, Scenery, Effects, Ids };
    static constexpr std::size_t STREAM_COUNT = 4;

    // A source seeded from the operating system (from the clock where that fails).
    RandomSource();
    explicit RandomSource(std::uint64_t seed) noexcept;

    // The source the whole process draws from.
    static RandomSource& shared() noexcept;

    // Restarts every stream but the ids stream from the seed.
    void reseed(std::uint64_t seed) noexcept;
    std::uint64_t seed() const noexcept { return mSeed; }

    // The next number of the stream, uniform in [0, 1), with 53 random bits; the scripted draws
    // instead while the stream is switched to them.
    double next(Stream stream) noexcept;
    // Switches the stream to the scripted draws (tests, scripted runs); null switches it back to
    // its random sequence, which goes on where it stopped.
    void script(Stream stream, std::shared_ptr<ScriptedRandom> draws) noexcept;

private:
    using State = std::array<std::uint64_t, 4>;

    static std::uint64_t systemSeed() noexcept;
    void seedStream(std::size_t stream, std::uint64_t seed) noexcept;
    static std::uint64_t nextBits(State& state) noexcept;

    std::uint64_t mSeed = 0;
    std::array<State, STREAM_COUNT> mStreams{};
    std::array<std::shared_ptr<ScriptedRandom>, STREAM_COUNT> mScripts{};
};

}  // namespace platform
