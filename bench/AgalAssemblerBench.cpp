// Shader assembly cost: every program the engine builds (quad batches untextured and textured with
// and without tint, particles, the standard filter) assembled from its text, vertex and fragment side.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/agal/AgalAssembler.h"

namespace {

using vovuvuzo::AgalAssembler;

// Copies of the engine's shader sources, spacing and line ends as the engine writes them.
const std::string BATCH_VERTEX_UNTEXTURED = "m44 op, va0, vc1 \nmul v0, va1, vc0 \n";
const std::string BATCH_FRAGMENT_UNTEXTURED = "mov oc, v0       \n";
const std::string BATCH_VERTEX_TINTED = "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n";
const std::string BATCH_VERTEX_UNTINTED = "m44 op, va0, vc1 \nmov v1, va2      \n";
const std::string PARTICLE_VERTEX = "m44 op, va0, vc0 \nmul v0, va1, vc4 \nmov v1, va2      \n";
const std::string FILTER_VERTEX = "m44 op, va0, vc0 \nmov v0, va1      \n";
const std::string FILTER_FRAGMENT = "tex oc, v0, fs0 <2d, clamp, linear, mipnone>";

std::string batchFragmentTinted(const std::string& flags) {
    return "tex ft1,  v1, fs0 " + flags + " \nmul  oc, ft1,  v0       \n";
}
std::string batchFragmentUntinted(const std::string& flags) { return "tex  oc,  v1, fs0 " + flags + " \n"; }
std::string particleFragment(const std::string& flags) { return "tex ft1, v1, fs0 " + flags + "\nmul oc, ft1, v0"; }

// Sampler options the engine builds for its textures: format, repeat, smoothing and mipmaps.
const std::vector<std::string> LOOKUP_FLAGS = {
    "<2d,clamp,linear,mipnone>",        "<2d,clamp,linear,mipnearest>",       "<2d,repeat,nearest,mipnone>",
    "<2d,clamp,linear,miplinear>",      "<2d,repeat,dxt1,linear,mipnearest>", "<2d,repeat,dxt5,nearest,mipnone>",
    "<2d,clamp,dxt5,linear,miplinear>",
};

struct ProgramSource {
    std::string vertex;
    std::string fragment;
};

std::vector<ProgramSource> enginePrograms() {
    std::vector<ProgramSource> programs = {{BATCH_VERTEX_UNTEXTURED, BATCH_FRAGMENT_UNTEXTURED},
                                           {FILTER_VERTEX, FILTER_FRAGMENT}};
    for (const auto& flags : LOOKUP_FLAGS) {
        programs.push_back({BATCH_VERTEX_TINTED, batchFragmentTinted(flags)});
        programs.push_back({BATCH_VERTEX_UNTINTED, batchFragmentUntinted(flags)});
        programs.push_back({PARTICLE_VERTEX, particleFragment(flags)});
    }
    return programs;
}

// Microseconds per item, from the benchmark's own timing.
benchmark::Counter microsecondsPer(double items) {
    return benchmark::Counter(items / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One program is its vertex and its fragment side, as the engine assembles them before an upload.
void BM_AgalAssembleEnginePrograms(benchmark::State& state) {
    const auto programs = enginePrograms();
    AgalAssembler assembler;
    for (const auto& program : programs) {
        if (assembler.assemble(AgalAssembler::VERTEX, program.vertex).empty() ||
            assembler.assemble(AgalAssembler::FRAGMENT, program.fragment).empty()) {
            state.SkipWithError(("an engine program does not assemble: " + assembler.error()).c_str());
            return;
        }
    }

    for (auto _ : state) {
        for (const auto& program : programs) {
            benchmark::DoNotOptimize(assembler.assemble(AgalAssembler::VERTEX, program.vertex));
            benchmark::DoNotOptimize(assembler.assemble(AgalAssembler::FRAGMENT, program.fragment));
        }
    }
    state.counters["agal_assemble_program_us"] =
        microsecondsPer(static_cast<double>(state.iterations()) * static_cast<double>(programs.size()));
}
BENCHMARK(BM_AgalAssembleEnginePrograms);

}  // namespace
