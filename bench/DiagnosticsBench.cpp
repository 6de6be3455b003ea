// The diagnostics' costs, on a headless stage of the iPhone's size:
// - console_append_us: one log entry (go::l) written into a console whose field already holds
//   10,000 lines: the logs, the trace (silenced), the field and its scrolling to the end; no frame
//   is drawn in between, and the field lays out only the lines it shows when one is.
// - profiler_frame_ns / profiler_frame_allocs: the profiler's sampling on a frame while hidden
//   (the enter-frame delivery to its sprite included), on a clock that does not reach the next
//   second; the target is no allocation.
// - overlay_idle_frame_us: a frame of the native display list's compositing over the GPU picture
//   while the console and the profiler show and nothing changed: the picture drawn before is
//   blended again, not drawn again. The figure is the frame's cost on the main thread (the GPU
//   not waited for); overlay_idle_frame_gpu_us adds waiting until the GPU has blended (headless
//   GL: the software rasteriser, so mostly the machine's fill rate).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "diagnostics/console/TrConsole.h"
#include "diagnostics/console/go.h"
#include "diagnostics/profiler/SWFProfiler.h"
#include "platform/app/Clock.h"
#include "platform/app/ManualClock.h"
#include "platform/app/Trace.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Sprite.h"
#include "platform/media/BitmapData.h"
#include "platform/stage/GlOverlay.h"
#include "platform/stage/HeadlessStage.h"
#include "platform/stage/Letterbox.h"
#include "platform/stage/ScreenFramebuffer.h"
#include "support/AllocationCounter.h"
#include "support/HeadlessGlBench.h"

namespace {

using diagnostics::go;
using diagnostics::SWFProfiler;
using diagnostics::TrConsole;

constexpr int LOG_LINES = 10000;

// The console and the profiler installed once for the process, as start-up installs them.
struct InstalledDiagnostics {
    std::shared_ptr<platform::HeadlessStage> stage = std::make_shared<platform::HeadlessStage>();
    std::shared_ptr<platform::Sprite> main = std::make_shared<platform::Sprite>();

    InstalledDiagnostics() {
        stage->addChild(main);
        SWFProfiler::init(stage, main);
        TrConsole::install(stage, main);
        // Expanded, as a user opens it from its tab.
        TrConsole::getInstance().expand();
    }

    static InstalledDiagnostics& get() {
        static InstalledDiagnostics installed;
        return installed;
    }
};

// Silences the trace for the scope.
struct QuietTrace {
    platform::Trace::Sink previous = platform::Trace::setSink([](std::string_view) {});
    ~QuietTrace() { platform::Trace::setSink(previous); }
};

void fillLog() {
    std::string lines;
    for (int line = 0; line < LOG_LINES; ++line) lines += "A entry " + std::to_string(line) + " of the log\n";
    go::console()->setText(lines);
}

void BM_ConsoleAppend(benchmark::State& state) {
    InstalledDiagnostics::get();
    const QuietTrace quiet;
    fillLog();
    const platform::Value message("a new entry of the log");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) go::l(message);
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["console_append_us"] = benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
    go::clearLog();
}
BENCHMARK(BM_ConsoleAppend);

void BM_ProfilerFrame(benchmark::State& state) {
    InstalledDiagnostics::get();
    auto clock = std::make_shared<platform::ManualClock>();
    const auto previous = platform::Clock::install(clock);
    SWFProfiler::hide();
    SWFProfiler::stop();
    SWFProfiler::start();
    platform::DisplayObject::dispatchEnterFrameToListeners();  // the listener lists settle
    const std::size_t before = testsupport::allocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) platform::DisplayObject::dispatchEnterFrameToListeners();
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    const auto allocations = static_cast<double>(testsupport::allocationCount() - before);
    state.counters["profiler_frame_ns"] = benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
    state.counters["profiler_frame_allocs"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    platform::Clock::install(previous);
}
BENCHMARK(BM_ProfilerFrame);

void BM_OverlayIdleFrame(benchmark::State& state) {
    const benchsupport::HeadlessGlBench gpu;
    if (!gpu.device()) {
        state.SkipWithError(benchsupport::HeadlessGlBench::NO_GL);
        return;
    }
    InstalledDiagnostics& installed = InstalledDiagnostics::get();
    fillLog();
    SWFProfiler::show();
    const platform::Stage& stage = *installed.stage;
    const int width = stage.stageWidth();
    const int height = stage.stageHeight();
    const platform::Letterbox view(width, height, width, height);
    const platform::GlFunctions& gl = gpu.device()->gl();
    gpu.device()->claim(nullptr);
    {
        platform::ScreenFramebuffer target(gl);
        target.ensureSize(width, height, 0x000000);
        platform::GlOverlay overlay(gl);
        const auto frame = [&] {
            gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target.name());
            overlay.draw(stage, view);
        };
        frame();  // draws the list once
        gpu.finish();
        const std::uint64_t drawn = platform::DisplayObject::revision();
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) frame();
        const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
        gpu.finish();
        constexpr int GPU_FRAMES = 20;
        const auto gpuStart = std::chrono::steady_clock::now();
        for (int i = 0; i < GPU_FRAMES; ++i) {
            frame();
            gpu.finish();
        }
        const std::chrono::duration<double, std::micro> gpuElapsed = std::chrono::steady_clock::now() - gpuStart;
        if (platform::DisplayObject::revision() != drawn) state.SkipWithError("the display list changed meanwhile");
        state.counters["overlay_idle_frame_us"] =
            benchmark::Counter(elapsed.count(), benchmark::Counter::kAvgIterations);
        state.counters["overlay_idle_frame_gpu_us"] = gpuElapsed.count() / GPU_FRAMES;
    }
    SWFProfiler::hide();
    go::clearLog();
}
BENCHMARK(BM_OverlayIdleFrame);

}  // namespace
