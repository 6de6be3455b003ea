// The cost of the record files: coding the player record as AMF3 both ways, what one tick of the
// save manager costs the main thread, and the four atomic writes themselves.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/fs/Amf3Reader.h"
#include "platform/fs/Amf3Writer.h"
#include "platform/util/Value.h"
#include "services/save/SaveManager.h"
#include "services/save/WolpVO.h"

namespace {

// The player record as a long-time player's file holds it.
platform::Value playerRecord() {
    return platform::Value::object({
        {"isFirstTime", false},
        {"version", "1.0.0"},
        {"bestScore", 412},
        {"bestScoreToday", 97},
        {"lastScore", 200},
        {"lastPlayDate", 1.7e12},
        {"playTime", 1234},
        {"totalScore", 98765},
        {"isRate", false},
        {"location", "en"},
        {"mGUID", "A9993E36-4706-816A-BA3E-25717850C26C"},
        {"__mark", "GameRecordVO"},
    });
}

void BM_Amf3EncodeRecord(benchmark::State& state) {
    const platform::Value record = playerRecord();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(platform::Amf3Writer::encode(record));
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["amf3_encode_record_ns"] = benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Amf3EncodeRecord);

void BM_Amf3DecodeRecord(benchmark::State& state) {
    const platform::Bytes bytes = platform::Amf3Writer::encode(playerRecord());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(platform::Amf3Reader::decode(bytes));
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["amf3_decode_record_ns"] = benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Amf3DecodeRecord);

class BenchVO : public services::WolpVO {
public:
    BenchVO(std::string name, platform::Value data) : WolpVO(std::move(name), std::move(data)) {}

protected:
    void update() override {}
};

// The game's four records, of their usual sizes, registered with a fresh save manager over the
// storage directory of a temporary data home.
class SaveManagerFixture {
public:
    SaveManagerFixture() : mHome((std::filesystem::temp_directory_path() / "qm-bench-XXXXXX").string()) {
        if (!::mkdtemp(mHome.data())) throw std::runtime_error("cannot make a temporary folder");
        ::setenv("XDG_DATA_HOME", mHome.c_str(), 1);
        services::SaveManager::reset();
        using platform::Value;
        add("GameRecordVO", playerRecord());
        add("GameServerVO", Value::object({{"server_version", 0}, {"inter_interval", 150}, {"game_global_factor", 120}}));
        add("GrownManagerVO", Value::object({{"exp_1", 12}, {"exp_2", 7}, {"exp_3", 3}, {"exp_4", 1}, {"exp_5", 0},
                                             {"exp_6", 0}}));
        add("GameVO", Value::object({{"superDice", 100}}));
    }
    ~SaveManagerFixture() {
        services::SaveManager::reset();
        std::filesystem::remove_all(mHome);
    }

    services::SaveManager& manager() { return services::SaveManager::getInstance(); }

private:
    void add(const std::string& name, platform::Value data) {
        manager().addWolpVO(services::WolpVO::make<BenchVO>(name, std::move(data)), name);
    }

    std::string mHome;
};

// What a timer tick costs the main thread: taking and coding the four records and handing them to
// the writing thread (whose work is waited for outside the measured time).
void BM_SaveTick(benchmark::State& state) {
    SaveManagerFixture fixture;
    std::chrono::duration<double, std::milli> mainThread{0};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        fixture.manager().save();
        mainThread += std::chrono::steady_clock::now() - start;
        state.PauseTiming();
        fixture.manager().finishWrites();
        state.ResumeTiming();
    }
    state.counters["save_tick_ms"] = benchmark::Counter(mainThread.count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SaveTick)->Unit(benchmark::kMillisecond);

// The save at exit: the four records written atomically, flushed to disk, on the main thread.
void BM_SaveAtExit(benchmark::State& state) {
    SaveManagerFixture fixture;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) fixture.manager().saveAtExit();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["save_four_writes_ms"] = benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SaveAtExit)->Unit(benchmark::kMillisecond);

}  // namespace
