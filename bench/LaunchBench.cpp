// Start-up as a player waits for it: the real quartzmeadow --headless executable (iPhone, the
// shipped asset pack, a fresh data home, a script that stops on the title panel's first frame),
// each launch a new process that reports the time from its spawn to the title panel's first
// presented frame (launch_to_title_ms), against the floor program of bench/floor, which only reads
// the same atlases as the game reads them and decodes them and the game's launch picture while it
// creates the same headless GL device, as the game does, uploads them and presents one frame
// (launch_floor_ms), and their ratio (launch_vs_floor). Medians of alternating launches, so that
// both meet the same load on the machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/app/LaunchStopwatch.h"
#include "support/BenchMeasures.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace {

constexpr int LAUNCHES = 5;
// The headless game shows its title panel on this frame.
constexpr int TITLE_FRAME = 25;

// The milliseconds the program reported after `label` on its standard error.
double reported(const testsupport::ChildProcess& child, const std::string& label) {
    const std::string mark = label + ": ";
    const std::size_t at = child.output.find(mark);
    if (child.exitStatus != 0 || at == std::string::npos) {
        throw std::runtime_error("no " + label + " (exit status " + std::to_string(child.exitStatus) +
                                 "): " + child.output.substr(0, 400));
    }
    return std::stod(child.output.substr(at + mark.size()));
}

// Runs the program in a data home of its own, its spawn time in the environment.
testsupport::ChildProcess launch(const std::vector<std::string>& arguments, const testsupport::TempFolder& folder) {
    const testsupport::TempFolder home;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const std::string spawnedAt = std::string(platform::LaunchStopwatch::SPAWNED_AT) + "=" +
                                  std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    return testsupport::ChildProcess::run(arguments, folder.path() / "output.txt",
                                          {spawnedAt, "XDG_DATA_HOME=" + home.native()});
}

void BM_LaunchToTitle(benchmark::State& state) {
    const testsupport::TempFolder folder;
    const std::string script = folder.native("title.txt");
    folder.write("title.txt", std::to_string(TITLE_FRAME) + " stop\n");
    const std::vector<std::string> game{QM_GAME_EXECUTABLE, "--headless", "--script", script};
    const std::vector<std::string> floor{QM_LAUNCH_FLOOR, std::string(QM_ASSET_PACK_DIR) + "/textures/4x"};
    try {
        for (auto _ : state) {
            std::vector<double> launches;
            std::vector<double> floors;
            for (int round = 0; round < LAUNCHES; ++round) {
                launches.push_back(reported(launch(game, folder), "launch_to_title_ms"));
                floors.push_back(reported(launch(floor, folder), "launch_floor_ms"));
            }
            state.counters["launch_to_title_ms"] = benchsupport::median(launches);
            state.counters["launch_floor_ms"] = benchsupport::median(floors);
            state.counters["launch_vs_floor"] = benchsupport::median(launches) / benchsupport::median(floors);
        }
    } catch (const std::exception& failure) {
        state.SkipWithError((std::string("launch failed: ") + failure.what()).c_str());
    }
}
BENCHMARK(BM_LaunchToTitle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
