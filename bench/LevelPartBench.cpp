// The cost of choosing and parsing one level part, as the play screen meets it once every ten
// obstacles: ten points handed out, the last of which chooses and parses the next part.
#include <benchmark/benchmark.h>

#include "game/level/GrownManagerVO.h"
#include "game/level/LevelVO.h"
#include "platform/app/Trace.h"
#include "platform/util/Value.h"

namespace {

void BM_LevelPartNew(benchmark::State& state) {
    const platform::Trace::Sink previous = platform::Trace::setSink([](std::string_view) {});
    game::GrownManagerVO::init(platform::Value::null());
    game::LevelVO levels;
    levels.currentPartNO = 12;
    for (auto _ : state) {
        for (int point = 0; point < game::LevelVO::PART_LENGTH; ++point) benchmark::DoNotOptimize(levels.getLevelMark());
        levels.currentPartNO = 12;
    }
    state.counters["level_part_new_us"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    game::GrownManagerVO::resetForTesting();
    platform::Trace::setSink(previous);
}
BENCHMARK(BM_LevelPartNew);

}  // namespace
