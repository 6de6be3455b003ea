/*
 * Tests AgalAssembler, which turns AGAL shader text into bytecode: a 7-byte header followed by one
 * 24-byte token per instruction. Each case assembles vertex or fragment source for a version and
 * compares the bytes as hex text, using hex and hexRange from the shared test support. A failure
 * must leave an empty buffer, an error naming the line, and the same error in the trace. Further
 * tests cover version limits, the instruction cap, skipped lines, sampler options carried between
 * lines, and the debug and verbose traces.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/agal/AgalAssembler.h"
#include "engine/agal/AgalTestSupport.h"
#include "support/TraceCapture.h"

using agaltest::hex;
using agaltest::hexRange;
using vovuvuzo::AgalAssembler;

namespace {

// Every token has this fixed size, so token n starts at 7 + 24n; token 2, for instance, starts at
// byte 55.
constexpr std::size_t kHeaderSize = 7;
constexpr std::size_t kTokenSize = 24;

// Assembles quietly (errors and warnings are traced) and returns the bytes.
AgalAssembler::Bytes assembleQuietly(AgalAssembler& assembler, const std::string& mode, const std::string& source,
                                     std::uint32_t version = 1) {
    testsupport::TraceCapture quiet;
    return assembler.assemble(mode, source, version);
}

// The hex text of token `n` (from 0) of a one-program buffer.
std::string token(const AgalAssembler::Bytes& bytes, std::size_t n) {
    return hexRange(bytes, kHeaderSize + n * kTokenSize, kTokenSize);
}

// Each copy ends with a line break, and count lines assemble to count instructions, as the
// opcode-limit test relies on.
std::string repeatLine(const std::string& line, int count) {
    std::string source;
    for (int i = 0; i < count; ++i) source += line + "\n";
    return source;
}

}  // namespace

TEST(AgalAssembler, MoveToVertexOutputAssemblesToTheDocumentedBytes) {
    AgalAssembler assembler;
    const auto bytes = assembler.assemble("vertex", "mov op, va0");
    EXPECT_EQ(assembler.error(), "");
    EXPECT_EQ(hex(bytes), agaltest::kVertexHeader + " 00 00 00 00 00 00 0f 03 00 00 00 e4 00 00 00 00 " + agaltest::kEightZeros);
    EXPECT_EQ(assembler.agalcode(), bytes) << "the result is kept as agalcode";
}

TEST(AgalAssembler, TextureLookupWritesTheSamplerField) {
    struct Case {
        const char* source;
        const char* expectedToken;
    };
    const std::vector<Case> cases = {
        {"tex oc, v0, fs0 <2d, clamp, linear, mipnone>",
         "28 00 00 00 00 00 0f 03 00 00 00 e4 04 00 00 00 00 00 00 00 05 00 00 10"},
        {"tex ft1, v0, fs0 <2d, repeat, miplinear, linear, -0.5>",
         "28 00 00 00 01 00 0f 02 00 00 00 e4 04 00 00 00 00 00 fc 00 05 00 10 12"},
        // No options: rgba, 2d, clamp, mipnone, nearest.
        {"tex ft0, v0, fs3", "28 00 00 00 00 00 0f 02 00 00 00 e4 04 00 00 00 03 00 00 00 05 00 00 00"},
        // The last word of a field wins; the special flags accumulate.
        {"tex ft0, v0, fs0 <nearest, linear, centroid, single, repeat, clamp>",
         "28 00 00 00 00 00 0f 02 00 00 00 e4 04 00 00 00 00 00 00 00 05 00 03 10"},
        {"tex ft0, v0, fs0 <cube, dxt5, anisotropic16x, mipnearest, clamp_u_repeat_v>",
         "28 00 00 00 00 00 0f 02 00 00 00 e4 04 00 00 00 00 00 00 00 05 12 20 51"},
        // A word that is not a number gives bias 0; the bias is truncated and kept to its low 8 bits.
        {"tex ft0, v0, fs0 <2d, sharp>", "28 00 00 00 00 00 0f 02 00 00 00 e4 04 00 00 00 00 00 00 00 05 00 00 00"},
        {"tex ft0, v0, fs0 <0.3>", "28 00 00 00 00 00 0f 02 00 00 00 e4 04 00 00 00 00 00 02 00 05 00 00 00"},
        {"tex ft0, v0, fs0 <1e3>", "28 00 00 00 00 00 0f 02 00 00 00 e4 04 00 00 00 00 00 40 00 05 00 00 00"},
        {"tex ft0, v0, fs0 <0x10>", "28 00 00 00 00 00 0f 02 00 00 00 e4 04 00 00 00 00 00 80 00 05 00 00 00"},
        {"tex ft0, v0, fs0 <.5>", "28 00 00 00 00 00 0f 02 00 00 00 e4 04 00 00 00 00 00 04 00 05 00 00 00"},
        {"tex ft0, v0, fs0 <-1>", "28 00 00 00 00 00 0f 02 00 00 00 e4 04 00 00 00 00 00 f8 00 05 00 00 00"},
        {"tex ft0, v0, fs0 <1e400>", "28 00 00 00 00 00 0f 02 00 00 00 e4 04 00 00 00 00 00 00 00 05 00 00 00"},
    };
    AgalAssembler assembler;
    // One assembler runs every case, and each call starts without options, so no case inherits the
    // previous case's sampler words.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.source);
        const auto bytes = assembler.assemble("fragment", testCase.source);
        EXPECT_EQ(assembler.error(), "");
        EXPECT_EQ(hexRange(bytes, 0, kHeaderSize), agaltest::kFragmentHeader);
        EXPECT_EQ(token(bytes, 0), testCase.expectedToken);
    }
}

TEST(AgalAssembler, MasksAndSwizzlesEncodeComponents) {
    struct Case {
        const char* source;
        std::size_t byteInToken;
        std::uint8_t expected;
    };
    const std::vector<Case> cases = {
        {"mov vt0, va0.xy", 11, 0x54},    // x, y, y, y
        {"mov vt0, va0.w", 11, 0xFF},     // w repeated
        {"mov vt0, va0.wzyx", 11, 0x1B},  // reversed
        {"mov vt0, va0", 11, 0xE4},       // no swizzle: x, y, z, w
        {"mov vt0, va0.XY", 11, 0xE4},    // upper-case letters are no swizzle
        {"mov vt0.xz, va0", 6, 0x05},    {"mov vt0.zx, va0", 6, 0x05},
        {"mov vt0.w, va0", 6, 0x08},     {"mov vt0, va0", 6, 0x0F},  // no mask: every component
    };
    AgalAssembler assembler;
    // Each case reads one byte of the single token: offset 11 for source swizzle cases and offset
    // 6 for destination mask cases, where xz and zx give the same byte.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.source);
        const auto bytes = assembler.assemble("vertex", testCase.source);
        // Checked first so that a failed assembly, which returns an empty buffer, stops the case
        // before the index reads past the end.
        ASSERT_EQ(bytes.size(), kHeaderSize + kTokenSize) << assembler.error();
        EXPECT_EQ(bytes[kHeaderSize + testCase.byteInToken], testCase.expected);
    }
}

TEST(AgalAssembler, RelativeSourceWritesIndexRegisterSelectAndOffset) {
    AgalAssembler assembler;
    const auto bytes = assembler.assemble("vertex", "mov vt0, vc[va0.y+5].x");
    EXPECT_EQ(assembler.error(), "");
    // index 0 | offset 5 | swizzle x | type vc | index type va | select 0x8000 | y
    EXPECT_EQ(hexRange(bytes, kHeaderSize + 8, 8), "00 00 05 00 01 00 01 80");

    // v3 names the varying bank through an alias, and 255 is the largest offset accepted; 300 is
    // rejected in the error cases.
    const auto aliasIndex = assembler.assemble("vertex", "mov vt0, vc[v3.w+255]");
    EXPECT_EQ(assembler.error(), "");
    EXPECT_EQ(hexRange(aliasIndex, kHeaderSize + 8, 8), "03 00 ff e4 01 04 03 80");
}

TEST(AgalAssembler, InstructionsWithoutDestinationWriteSourcesOnly) {
    AgalAssembler assembler;
    const auto kil = assembler.assemble("fragment", "kil ft0.x");
    EXPECT_EQ(assembler.error(), "");
    EXPECT_EQ(token(kil, 0), "27 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 " + agaltest::kEightZeros);

    // ife takes two sources and no destination, while els and eif take no operands; each line
    // becomes its own token, in source order.
    const auto branches = assembler.assemble("fragment", "ife ft0.x, fc0.y\nels\neif", 2);
    EXPECT_EQ(assembler.error(), "");
    EXPECT_EQ(token(branches, 0), "1c 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 00 55 01 00 00 00");
    EXPECT_EQ(token(branches, 1), "20 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 " + agaltest::kEightZeros);
    EXPECT_EQ(token(branches, 2), "21 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 " + agaltest::kEightZeros);
}

TEST(AgalAssembler, ErrorsAreReportedWithTheirLineAndAnEmptyBuffer) {
    struct Case {
        const char* mode;
        const char* source;
        std::uint32_t version;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"pixel", "mov op, va0", 1,
         "ERROR: mode needs to be \"fragment\" or \"vertex\" but is \"pixel\".\n  at line 0 mov op, va0"},
        {"fragment", "ddx ft0, v0", 1, "error: opcode requires version 2.\n  at line 0 ddx ft0, v0"},
        {"vertex", "kil ft0.x", 1, "error: opcode is only allowed in fragment programs.\n  at line 0 kil ft0.x"},
        {"vertex", "add vt0, va0", 1, "error: wrong number of operands. found 2 but expected 3.\n  at line 0 add vt0, va0"},
        {"vertex", "mov vt0, vc[va0+5]", 1,
         "error: wrong number of operands. found 3 but expected 2.\n  at line 0 mov vt0, vc[va0+5]"},
        {"vertex", "mov VT0, va0", 1, "error: could not find register name for operand 0 (VT0).\n  at line 0 mov VT0, va0"},
        {"fragment", "mov ft0, vc0", 1,
         "error: register operand 1 (vc0) only allowed in vertex programs.\n  at line 0 mov ft0, vc0"},
        {"vertex", "mov vt0, fc0", 1,
         "error: register operand 1 (fc0) only allowed in fragment programs.\n  at line 0 mov vt0, fc0"},
        {"vertex", "mov vt0, vc128", 1,
         "error: register operand 1 (128) index exceeds limit of 128.\n  at line 0 mov vt0, vc128"},
        {"vertex", "mov vt0, vc200.xyzw", 1,
         "error: register operand 1 (200.xyzw) index exceeds limit of 128.\n  at line 0 mov vt0, vc200.xyzw"},
        {"vertex", "mov vc[va0.x], va0", 1, "error: relative can not be destination\n  at line 0 mov vc[va0.x], va0"},
        {"vertex", "mov vt0, vc[vs0.x]", 1, "error: bad index register\n  at line 0 mov vt0, vc[vs0.x]"},
        {"vertex", "mov vt0, vc[va0]", 1, "error: bad index register select\n  at line 0 mov vt0, vc[va0]"},
        {"vertex", "mov vt0, vc[va0.x+300]", 1,
         "error: index offset 300 out of bounds. [0..255]\n  at line 0 mov vt0, vc[va0.x+300]"},
        // Line numbers count the pieces left after runs of line breaks were merged.
        {"vertex", "mov vt0, va0\n\n\r\nmov vt1, va1\n\n  add vt0, va0  \n", 1,
         "error: wrong number of operands. found 2 but expected 3.\n  at line 2   add vt0, va0  "},
        {"vertex", "\nmov vt0, fc0", 1,
         "error: register operand 1 (fc0) only allowed in fragment programs.\n  at line 1 mov vt0, fc0"},
    };
    // A new assembler and a new trace for each case keep one case's error from showing in the
    // next.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.mode) + ": " + testCase.source);
        AgalAssembler assembler;
        testsupport::TraceCapture trace;
        const auto bytes = assembler.assemble(testCase.mode, testCase.source, testCase.version);
        EXPECT_EQ(assembler.error(), testCase.error);
        EXPECT_TRUE(bytes.empty());
        EXPECT_TRUE(assembler.agalcode().empty());
        EXPECT_TRUE(trace.contains(testCase.error)) << "the error is traced";
    }
}

TEST(AgalAssembler, SuccessClearsThePreviousError) {
    AgalAssembler assembler;
    // The failed call leaves an error behind; the next successful call must clear it and store its
    // own bytes.
    assembleQuietly(assembler, "vertex", "add vt0, va0");
    ASSERT_NE(assembler.error(), "");
    assembler.assemble("vertex", "mov op, va0");
    EXPECT_EQ(assembler.error(), "");
    EXPECT_EQ(assembler.agalcode().size(), kHeaderSize + kTokenSize);
}

TEST(AgalAssembler, VersionDecidesTheLimits) {
    AgalAssembler assembler;
    // Version 1 allows vc0..vc127 and version 2 allows up to vc249, as the register table lists.
    // Passing true as the fourth argument skips the limits, so vc1024 assembles. The attribute
    // bank grows to sixteen at version 3.
    EXPECT_TRUE(assembleQuietly(assembler, "vertex", "mov vt0, vc128", 1).empty());
    EXPECT_EQ(assembler.assemble("vertex", "mov vt0, vc128", 2).size(), kHeaderSize + kTokenSize) << assembler.error();
    EXPECT_EQ(assembler.assemble("fragment", "ddx ft0, v0", 2).size(), kHeaderSize + kTokenSize) << assembler.error();
    EXPECT_EQ(assembler.assemble("vertex", "mov vt0, vc1024", 1, true).size(), kHeaderSize + kTokenSize)
        << "limits ignored: " << assembler.error();
    EXPECT_TRUE(assembleQuietly(assembler, "vertex", "mov vt0, va8", 2).empty()) << "eight attributes up to version 2";
    EXPECT_EQ(assembler.assemble("vertex", "mov vt0, va8", 3).size(), kHeaderSize + kTokenSize) << assembler.error();
}

TEST(AgalAssembler, AtMostMaxOpcodesInstructions) {
    AgalAssembler assembler;
    const auto full = assembler.assemble("vertex", repeatLine("mov vt0, va0", 2048));
    EXPECT_EQ(assembler.error(), "");
    EXPECT_EQ(full.size(), kHeaderSize + 2048 * kTokenSize);

    const auto tooMany = assembleQuietly(assembler, "vertex", repeatLine("mov vt0, va0", 2049));
    EXPECT_EQ(assembler.error(), "error: too many opcodes. maximum is 2048.\n  at line 2048 mov vt0, va0");
    EXPECT_TRUE(tooMany.empty());
}

TEST(AgalAssembler, LinesWithoutAKnownInstructionAreSkippedWithAWarning) {
    AgalAssembler assembler;
    testsupport::TraceCapture trace;
    const auto bytes = assembler.assemble("vertex", "MOV vt0, va0\n// a comment\nxy\n  \nmov op, va0 // to the output\nfoo bar");
    EXPECT_EQ(assembler.error(), "");
    EXPECT_EQ(bytes.size(), kHeaderSize + kTokenSize) << "only the one known instruction is assembled";
    EXPECT_EQ(trace.lines(), (std::vector<std::string>{"warning: bad line 0: MOV vt0, va0", "warning: bad line 5: foo bar"}))
        << "lines shorter than three characters once trimmed and cut are skipped silently";
}

TEST(AgalAssembler, OptionListStaysInForceForLaterLines) {
    AgalAssembler assembler;
    const auto bytes = assembler.assemble("fragment", "tex ft0, v0, fs0 <2d, linear, repeat>\nmov ft1, ft0\ntex ft2, v0, fs1");
    EXPECT_EQ(assembler.error(), "");
    // The third line names no options, yet its sampler field (8 bytes from offset 16 of token 2)
    // carries the first tex's <2d, linear, repeat>.
    EXPECT_EQ(hexRange(bytes, kHeaderSize + 2 * kTokenSize + 16, 8), "01 00 00 00 05 00 10 10");

    const auto fresh = assembler.assemble("fragment", "tex ft2, v0, fs1");
    EXPECT_EQ(hexRange(fresh, kHeaderSize + 16, 8), "01 00 00 00 05 00 00 00") << "each assembly starts without options";
}

TEST(AgalAssembler, DebugTracesRowsAndTheBytecode) {
    // The constructor flag turns on debug, which traces the opcode and register rows in use and,
    // last, the bytecode as hex words.
    AgalAssembler assembler(true);
    testsupport::TraceCapture trace;
    assembler.assemble("vertex", "mov op, va0");
    EXPECT_TRUE(assembler.debugEnabled);
    EXPECT_TRUE(trace.contains("[OpCode name=\"mov\", numRegister=2, emitCode=0, flags=0]"));
    EXPECT_TRUE(trace.contains("[Register name=\"vo\", longName=\"vertex output\", emitCode=3, range=0, flags=65]"));
    ASSERT_FALSE(trace.lines().empty());
    EXPECT_EQ(trace.lines().back(),
              "generated bytecode:\n a0010000 00a10000 00000000 000f0300\n 0000e400 00000000 00000000 000000");
}

TEST(AgalAssembler, VerboseTracesEveryEmittedField) {
    AgalAssembler assembler;
    // verbose is a public field set after construction. It traces relative-index details, each
    // emitted register, the sampler bias and bits, and the time the assembly took.
    assembler.verbose = true;
    testsupport::TraceCapture trace;
    assembler.assemble("vertex", "mov vt0, vc[va0.y+5].x");
    EXPECT_TRUE(trace.contains("IS REL"));
    EXPECT_TRUE(trace.contains("RELATIVE: type=0==va sel=1==.y idx=0 offset=5"));
    EXPECT_TRUE(trace.contains(
        "  emit argcode=[Register name=\"vc\", longName=\"vertex constant\", emitCode=1, range=127, flags=66][0][0]"));
    assembler.assemble("fragment", "tex ft1, v0, fs0 <2d, repeat, -0.5>");
    EXPECT_TRUE(trace.contains("    bias: -0.5"));
    // 1048576 is 1 << 20, repeat's value 1 at shift 20 in the sampler table; 2d adds 0 at shift
    // 12.
    EXPECT_TRUE(trace.contains("    bits: 1048576"));
    EXPECT_TRUE(trace.contains("AgalAssembler.assemble time: "));
}
