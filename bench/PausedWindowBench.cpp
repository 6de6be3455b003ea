// The share of one core that the game in a window takes while its run is paused
// (paused_window_core_share, a fraction of one core: 0.03 is 3 % of a core) and how often its main
// thread wakes meanwhile (paused_window_wakeups_per_s: its voluntary and involuntary context
// switches, from /proc/<pid>/task/<pid>/status), and the same with a game controller plugged in
// (paused_window_with_controller_core_share, paused_window_with_controller_wakeups_per_s: the game
// with SDL's virtual joystick, qm_game_with_controller). The game's executable on a virtual X display
// of its own (Xvfb, software GL through GLX), pinned to one core (taskset), its records in a data
// home of its own. Once its title shows, Enter starts a run (seen moving in the window) and P pauses
// it (seen standing still); a second later the process's CPU time, every thread's (utime + stime of
// /proc/<pid>/stat), and its main thread's context switches are read over 5 s of wall time. A game
// that never shows its title, a run that does not start or does not stand still fail the benchmark
// rather than give a figure of something else. The same figures of the end panel once nothing on
// it moves (still_end_panel_window_core_share, still_end_panel_window_wakeups_per_s): Up pressed
// again and again steers the run into a pillar, and the window is measured once it has stood still
// for a second. The figures are what the game takes where its core is free: other programs busy on
// the same core lower the share.
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/ChildProcess.h"
#include "support/DisplayServer.h"
#include "support/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto SETTLE = std::chrono::seconds(1);
constexpr auto MEASURED = std::chrono::seconds(5);

// The last core this process may run on: the game is pinned there.
int lastAllowedCore() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return 0;
    for (int core = CPU_SETSIZE - 1; core > 0; --core) {
        if (CPU_ISSET(core, &allowed)) return core;
    }
    return 0;
}

// The CPU time the process has taken so far, every thread's, in seconds: utime + stime, the 14th
// and 15th fields of /proc/<pid>/stat (after the command's name, which may hold spaces).
double cpuSeconds(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    const std::string stat(std::istreambuf_iterator<char>(file), {});
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) throw std::runtime_error("the game's /proc stat cannot be read");
    std::istringstream fields(stat.substr(nameEnd + 2));
    std::string field;
    // The state is the 3rd field of the line, the first after the name; utime the 14th.
    for (int skipped = 3; skipped < 14; ++skipped) fields >> field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    if (!(fields >> user >> system)) throw std::runtime_error("the game's /proc stat has no CPU times");
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The context switches of the process's main thread so far: the times it slept and woke, and the
// times it was made to give up its core.
double mainThreadSwitches(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/task/" + std::to_string(process) + "/status");
    double switches = 0.0;
    int found = 0;
    for (std::string line; std::getline(file, line);) {
        for (const char* field : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
            if (line.rfind(field, 0) != 0) continue;
            switches += std::stod(line.substr(std::string(field).size()));
            ++found;
        }
    }
    if (found != 2) throw std::runtime_error("the game's main thread's context switches cannot be read");
    return switches;
}

// The share of pixels that differ between two pictures of the same window; 1 when their sizes differ.
double differingShare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size() || a.empty()) return 1.0;
    std::size_t differing = 0;
    for (std::size_t at = 0; at < a.size(); ++at) differing += a[at] != b[at];
    return static_cast<double>(differing) / static_cast<double>(a.size());
}

// The game's process, ended with the benchmark: SIGTERM, then SIGKILL when it has not ended after
// half a minute.
class RunningGame {
public:
    RunningGame(pid_t process, std::string output) : mProcess(process), mOutput(std::move(output)) {}
    ~RunningGame() {
        if (mProcess <= 0 || !running()) return;
        ::kill(mProcess, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (::waitpid(mProcess, nullptr, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(mProcess, SIGKILL);
                ::waitpid(mProcess, nullptr, 0);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    pid_t process() const noexcept { return mProcess; }

    // Whether it still runs (a game that ended is reaped here).
    bool running() const {
        if (!mReaped && ::waitpid(mProcess, nullptr, WNOHANG) != 0) mReaped = true;
        return !mReaped;
    }

    // Throws, with what the game wrote, that the benchmark cannot go on.
    [[noreturn]] void fail(const std::string& why) const {
        std::ifstream file(mOutput);
        const std::string output(std::istreambuf_iterator<char>(file), {});
        throw std::runtime_error(why + ": " + output.substr(output.size() > 600 ? output.size() - 600 : 0));
    }

private:
    pid_t mProcess;
    std::string mOutput;
    mutable bool mReaped = false;
};

// Presses Enter until the run moves in the window (twice a second, for half a minute at most): the
// title's button may take the key only once the title has come in.
void startARun(testsupport::DisplayServer& server, unsigned long window, const RunningGame& game) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline && game.running()) {
        server.pressKey(window, XK_Return);
        for (int look = 0; look < 5; ++look) {
            const std::vector<std::uint32_t> before = server.windowPixels(window);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // A run scrolls its meadow and pillars: most of the window changes within a tenth of a second.
            if (differingShare(before, server.windowPixels(window)) > 0.2) return;
        }
    }
    game.fail("Enter did not start a run that moves in the window");
}

// Steers the run up, a key press at a time, until the window stands still for a second: the run
// ended on the end panel, whose count-up is over (a minute at most).
void endTheRun(testsupport::DisplayServer& server, unsigned long window, const RunningGame& game) {
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    while (Clock::now() < deadline && game.running()) {
        for (int press = 0; press < 10; ++press) {
            server.pressKey(window, XK_Up);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        const std::vector<std::uint32_t> before = server.windowPixels(window);
        std::this_thread::sleep_for(SETTLE);
        if (differingShare(before, server.windowPixels(window)) == 0.0) return;
    }
    game.fail("the run never ended on a still end panel");
}

// How the window is brought to stand still once a run moves in it.
enum class Stillness { Paused, EndPanel };

// What a window standing still takes, per second of wall time.
struct StillCost {
    double coreShare = 0.0;
    double wakeupsPerSecond = 0.0;
};

// The game `executable` in a window, its run paused or ended on the end panel.
StillCost stillWindowCost(const std::string& executable, Stillness stillness) {
    const testsupport::TempFolder folder;
    const testsupport::TempFolder dataHome;
    testsupport::DisplayServer server(folder.path(), "1600x1200x24");
    if (server.name().empty()) throw std::runtime_error("no virtual display: " + server.serverOutput());
    const std::string output = folder.native("game.txt");
    const RunningGame game(
        testsupport::ChildProcess::start(
            {testsupport::onPath("taskset"), "--cpu-list", std::to_string(lastAllowedCore()), executable}, output,
            {"DISPLAY=" + server.name(), "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11", "SDL_VIDEO_X11_FORCE_EGL=0",
             "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=" + dataHome.native(), "LANGUAGE=",
             "LC_ALL=C.UTF-8"}),
        output);
    if (game.process() <= 0) throw std::runtime_error("the game cannot be started");
    // The game says its name as it makes the title panel.
    if (!testsupport::ChildProcess::awaitOutput(game.process(), output, "Game:com.vorn.quartzmeadow")) {
        game.fail("the title never showed");
    }
    const unsigned long window = server.mappedWindowTitled("Quartz Meadow", game.process());
    if (window == 0) game.fail("the game's window was never mapped");
    std::this_thread::sleep_for(SETTLE);
    const std::vector<std::uint32_t> title = server.windowPixels(window);
    startARun(server, window, game);
    if (stillness == Stillness::Paused) {
        server.pressKey(window, XK_p);
        std::this_thread::sleep_for(SETTLE);
    } else {
        endTheRun(server, window, game);
    }
    const std::vector<std::uint32_t> still = server.windowPixels(window);
    if (differingShare(still, title) < 0.05) game.fail("what the window shows is the title");

    const auto start = Clock::now();
    const double cpuBefore = cpuSeconds(game.process());
    const double switchesBefore = mainThreadSwitches(game.process());
    std::this_thread::sleep_for(MEASURED);
    const double cpuAfter = cpuSeconds(game.process());
    const double switchesAfter = mainThreadSwitches(game.process());
    const std::chrono::duration<double> wall = Clock::now() - start;

    if (!game.running()) game.fail("the game ended while it stood still");
    // The window shows the same picture all along.
    if (differingShare(still, server.windowPixels(window)) > 0.001) game.fail("the window did not stand still");
    return {(cpuAfter - cpuBefore) / wall.count(), (switchesAfter - switchesBefore) / wall.count()};
}

// Reports the still window's figures under `figures` (e.g. "paused_window": paused_window_core_share,
// paused_window_wakeups_per_s).
void measureStillWindow(benchmark::State& state, const std::string& executable, Stillness stillness,
                        const std::string& figures) {
    try {
        for (auto _ : state) {
            const StillCost cost = stillWindowCost(executable, stillness);
            state.counters[figures + "_core_share"] = cost.coreShare;
            state.counters[figures + "_wakeups_per_s"] = cost.wakeupsPerSecond;
        }
    } catch (const std::exception& failure) {
        state.SkipWithError((figures + ": " + failure.what()).c_str());
    }
}

void BM_PausedWindowCoreShare(benchmark::State& state) {
    measureStillWindow(state, QM_GAME_EXECUTABLE, Stillness::Paused, "paused_window");
}
BENCHMARK(BM_PausedWindowCoreShare)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PausedWindowWithController(benchmark::State& state) {
    measureStillWindow(state, QM_GAME_WITH_CONTROLLER, Stillness::Paused, "paused_window_with_controller");
}
BENCHMARK(BM_PausedWindowWithController)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StillEndPanelWindow(benchmark::State& state) {
    measureStillWindow(state, QM_GAME_EXECUTABLE, Stillness::EndPanel, "still_end_panel_window");
}
BENCHMARK(BM_StillEndPanelWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
