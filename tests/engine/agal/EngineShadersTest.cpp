#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/agal/AgalAssembler.h"
#include "engine/agal/AgalTestSupport.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/RecordingContext3D.h"
#include "platform/util/Error.h"
#include "support/TraceCapture.h"

using agaltest::hex;
using vovuvuzo::AgalAssembler;

namespace {

// Copies of the engine's own shader sources, spacing and line ends as the engine writes them
// ("<\?\?\?>" stands for the sampler options of the texture being drawn).
const std::string kBatchVertexUntextured = "m44 op, va0, vc1 \nmul v0, va1, vc0 \n";
const std::string kBatchFragmentUntextured = "mov oc, v0       \n";
const std::string kBatchVertexTinted = "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n";
const std::string kBatchFragmentTinted = "tex ft1,  v1, fs0 <\?\?\?> \nmul  oc, ft1,  v0       \n";
const std::string kBatchVertexUntinted = "m44 op, va0, vc1 \nmov v1, va2      \n";
const std::string kBatchFragmentUntinted = "tex  oc,  v1, fs0 <\?\?\?> \n";
const std::string kParticleVertex = "m44 op, va0, vc0 \nmul v0, va1, vc4 \nmov v1, va2      \n";
const std::string kFilterVertex = "m44 op, va0, vc0 \nmov v0, va1      \n";
const std::string kFilterFragment = "tex oc, v0, fs0 <2d, clamp, linear, mipnone>";

// Has no placeholder: the flags go straight after the sampler register, so any entry of
// kLookupFlags can be used as is.
std::string particleFragment(const std::string& flags) { return "tex ft1, v1, fs0 " + flags + "\nmul oc, ft1, v0"; }

// Sampler options the engine builds for its textures: format, repeat, smoothing and mipmaps.
const std::vector<std::string> kLookupFlags = {
    "<2d,clamp,linear,mipnone>",        "<2d,clamp,linear,mipnearest>",       "<2d,repeat,nearest,mipnone>",
    "<2d,clamp,linear,miplinear>",      "<2d,repeat,dxt1,linear,mipnearest>", "<2d,repeat,dxt5,nearest,mipnone>",
    "<2d,clamp,dxt5,linear,miplinear>",
};

std::string withFlags(std::string source, const std::string& flags) {
    // Only the first placeholder is replaced. A source without one makes find return npos, and
    // replace then throws std::out_of_range, so only the two tinted and untinted fragment sources
    // may be passed here.
    source.replace(source.find("<\?\?\?>"), 5, flags);
    return source;
}

void expectAssembles(AgalAssembler& assembler, const std::string& mode, const std::string& source, std::size_t instructions) {
    // Attaches the mode and full source to any failure below, since the same helper runs for many
    // programs.
    SCOPED_TRACE(mode + " program:\n" + source);
    // Collects trace output for the duration of the assembly so the last check can require that
    // none appeared.
    testsupport::TraceCapture trace;
    const auto bytes = assembler.assemble(mode, source);
    EXPECT_EQ(assembler.error(), "");
    // A seven-byte header plus 24 bytes per instruction, for example 7 + 24 * 3 = 79 bytes for a
    // three-line vertex program.
    EXPECT_EQ(bytes.size(), 7 + 24 * instructions);
    EXPECT_TRUE(trace.lines().empty()) << "no warning for the engine's own lines";
}

}  // namespace

// One assembler is reused for every program, so error() must read empty again after each
// successful call and not keep an earlier state.
TEST(EngineShaders, EveryEngineProgramAssemblesWithoutError) {
    AgalAssembler assembler;
    expectAssembles(assembler, "vertex", kBatchVertexUntextured, 2);
    expectAssembles(assembler, "fragment", kBatchFragmentUntextured, 1);
    expectAssembles(assembler, "vertex", kBatchVertexTinted, 3);
    expectAssembles(assembler, "vertex", kBatchVertexUntinted, 2);
    expectAssembles(assembler, "vertex", kParticleVertex, 3);
    expectAssembles(assembler, "vertex", kFilterVertex, 2);
    expectAssembles(assembler, "fragment", kFilterFragment, 1);
    // Every sampler option set is tried in all three texture-reading fragment programs, seven sets
    // times three programs.
    for (const auto& flags : kLookupFlags) {
        expectAssembles(assembler, "fragment", withFlags(kBatchFragmentTinted, flags), 2);
        expectAssembles(assembler, "fragment", withFlags(kBatchFragmentUntinted, flags), 1);
        expectAssembles(assembler, "fragment", particleFragment(flags), 2);
    }
}

// Whole programs as the GPU translator receives them.
TEST(EngineShaders, UntexturedBatchProgramBytes) {
    // Exact bytes are compared, so any change in operand encoding, padding or register order shows
    // up here and not only as a size mismatch.
    AgalAssembler assembler;
    EXPECT_EQ(hex(assembler.assemble("vertex", kBatchVertexUntextured)),
              "a0 01 00 00 00 a1 00 "
              "18 00 00 00 00 00 0f 03 00 00 00 e4 00 00 00 00 01 00 00 e4 01 00 00 00 "
              "03 00 00 00 00 00 0f 04 01 00 00 e4 00 00 00 00 00 00 00 e4 01 00 00 00");
    EXPECT_EQ(hex(assembler.assemble("fragment", kBatchFragmentUntextured)),
              "a0 01 00 00 00 a1 01 "
              "00 00 00 00 00 00 0f 03 00 00 00 e4 04 00 00 00 00 00 00 00 00 00 00 00");
}

TEST(EngineShaders, TintedTexturedFragmentProgramBytes) {
    AgalAssembler assembler;
    EXPECT_EQ(hex(assembler.assemble("fragment", withFlags(kBatchFragmentTinted, "<2d,clamp,linear,mipnone>"))),
              "a0 01 00 00 00 a1 01 "
              "28 00 00 00 01 00 0f 02 01 00 00 e4 04 00 00 00 00 00 00 00 05 00 00 10 "
              "03 00 00 00 00 00 0f 03 01 00 00 e4 02 00 00 00 00 00 00 e4 04 00 00 00");
}

TEST(EngineShaders, AssembleTwoUploadsBothProgramsIntoANewProgram) {
    platform::RecordingContext3D context;
    AgalAssembler assembler;
    // Both sources are assembled and uploaded into a new program made by the recording context.
    const auto program =
        assembler.assemble2(context, 1, kBatchVertexTinted, withFlags(kBatchFragmentTinted, "<2d,clamp,linear,mipnone>"));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->isUploaded()) << "the GPU side accepts the assembled bytecode";
    // The counts match the source line counts, three vertex lines and two fragment lines.
    EXPECT_EQ(program->vertexProgram()->instructions().size(), 3u);
    EXPECT_EQ(program->fragmentProgram()->instructions().size(), 2u);

    // Absorbs the trace output of the failing assembly so it does not clutter the test log.
    testsupport::TraceCapture quiet;
    EXPECT_THROW(assembler.assemble2(context, 1, "add vt0, va0", kFilterFragment), platform::ArgumentError)
        << "a failed assembly gives empty bytecode, which the upload refuses";
}
