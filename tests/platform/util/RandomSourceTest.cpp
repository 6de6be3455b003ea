/*
 * Checks that RandomSource keeps a separate random stream for each purpose. Seeded streams replay
 * exactly from a seed, whether it is given at construction or through reseed. The Ids stream
 * follows no seed, draws from one stream never shift another, and every draw falls uniformly in
 * [0, 1). A stream can also be handed a ScriptedRandom, which cycles through a fixed list until
 * nullptr switches the stream back.
 */
#include "platform/util/RandomSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/util/Error.h"
#include "platform/util/ScriptedRandom.h"

namespace {

using platform::RandomSource;
using Stream = platform::RandomSource::Stream;

// Collects count values from one stream in draw order, so comparing two vectors compares the two
// sequences value for value.
std::vector<double> draw(RandomSource& source, Stream stream, int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(source.next(stream));
    return values;
}

TEST(RandomSourceTest, TheSameSeedReplaysEveryStreamOfPlay) {
    RandomSource first(42);
    RandomSource second(7);
    // reseed must restart every seeded stream as if the object had been built with that seed, so
    // second, built with 7, ends up matching first.
    second.reseed(42);
    EXPECT_EQ(second.seed(), 42u);
    for (const Stream stream : {Stream::LevelGeneration, Stream::Scenery, Stream::Effects}) {
        SCOPED_TRACE(static_cast<int>(stream));
        EXPECT_EQ(draw(first, stream, 50), draw(second, stream, 50));
    }
    RandomSource other(43);
    EXPECT_NE(draw(first, Stream::Effects, 10), draw(other, Stream::Effects, 10)) << "another seed gives other numbers";
}

TEST(RandomSourceTest, NoSeedFixesTheIdsStream) {
    RandomSource first(42);
    RandomSource second(42);
    // Two sources built with the same seed are expected to give different ids, and reseeding the
    // same source does not repeat its earlier ids either.
    const std::vector<double> firstIds = draw(first, Stream::Ids, 3);
    EXPECT_NE(firstIds, draw(second, Stream::Ids, 3)) << "two installations replaying one seed draw other ids";
    first.reseed(42);
    EXPECT_NE(draw(first, Stream::Ids, 3), firstIds) << "a reseed does not restart the ids stream";
}

TEST(RandomSourceTest, StreamsAreIndependentOfEachOther) {
    RandomSource quiet(9);
    RandomSource busy(9);
    // If the streams shared one generator, these 1003 draws would shift what busy yields next;
    // equal effects output shows each stream keeps its own state.
    draw(busy, Stream::Scenery, 1000);
    draw(busy, Stream::Ids, 3);
    EXPECT_EQ(draw(quiet, Stream::Effects, 20), draw(busy, Stream::Effects, 20))
        << "drawing from other streams does not shift the effects stream";
    RandomSource fresh(9);
    EXPECT_NE(draw(fresh, Stream::LevelGeneration, 20), draw(fresh, Stream::Scenery, 20))
        << "streams of one seed do not share their sequence";
}

TEST(RandomSourceTest, NumbersAreUniformInTheHalfOpenUnitInterval) {
    RandomSource source(2024);
    constexpr int COUNT = 100000;
    std::vector<int> buckets(10, 0);
    double sum = 0.0;
    for (int i = 0; i < COUNT; ++i) {
        const double value = source.next(Stream::Effects);
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
        sum += value;
        // value * 10 maps [0, 1) onto buckets 0 to 9, and the ASSERT_LT above keeps 1.0 from
        // indexing past the end; each bucket must then hold 10000 plus or minus 1000 of the 100000
        // draws.
        ++buckets[static_cast<std::size_t>(value * 10)];
    }
    EXPECT_NEAR(sum / COUNT, 0.5, 0.01);
    for (int bucket = 0; bucket < 10; ++bucket) {
        EXPECT_NEAR(buckets[static_cast<std::size_t>(bucket)], COUNT / 10, COUNT / 100) << "tenth " << bucket;
    }
}

TEST(RandomSourceTest, AStreamCanBeSwitchedToScriptedDraws) {
    RandomSource scripted(5);
    RandomSource plain(5);
    const double first = plain.next(Stream::LevelGeneration);
    auto draws = std::make_shared<platform::ScriptedRandom>(std::vector<double>{0.0, 0.999, 0.5});
    // Five draws from a three-entry list wrap round to the start, and drawCount counts all five,
    // including the repeats.
    scripted.script(Stream::LevelGeneration, draws);
    EXPECT_EQ(draw(scripted, Stream::LevelGeneration, 5), (std::vector<double>{0.0, 0.999, 0.5, 0.0, 0.999}))
        << "the list in order, then again from the start";
    EXPECT_EQ(draws->drawCount(), 5u);
    EXPECT_EQ(draw(scripted, Stream::Effects, 3), draw(plain, Stream::Effects, 3)) << "other streams stay random";

    scripted.script(Stream::LevelGeneration, std::make_shared<platform::ScriptedRandom>(0.25));
    EXPECT_EQ(draw(scripted, Stream::LevelGeneration, 3), (std::vector<double>{0.25, 0.25, 0.25}));
    scripted.script(Stream::LevelGeneration, nullptr);
    // Scripted draws consumed none of the stream's own sequence, so after unscripting, the next
    // value equals plain's first draw.
    EXPECT_EQ(scripted.next(Stream::LevelGeneration), first) << "switched back, the random sequence goes on";

    // An empty list, a value of 1.0 and a negative value are each rejected, which keeps scripted
    // values inside the same [0, 1) range as real draws.
    for (const std::vector<double>& bad : {std::vector<double>{}, {0.5, 1.0}, {-0.1}}) {
        EXPECT_THROW(platform::ScriptedRandom{bad}, platform::ArgumentError);
    }
}

}  // namespace
