/*
 * Tests parsing and validation of AGAL shader bytecode into AgalProgram, and its translation into
 * GLSL source. Programs are built with a Writer from AgalWriter.h: vertex() or fragment() starts
 * one, op, tex and kil append instructions, bytes() returns the encoding, and helpers such as va,
 * vc, vt, v, op, ft, fc and oc name registers. A parsed program reports which attributes,
 * varyings, constant registers and samplers it uses. Malformed bytecode is refused with an
 * ArgumentError whose message contains "AGAL validation failed" and a phrase naming the problem.
 */
#include "platform/gpu/AgalProgram.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AgalWriter.h"
#include "platform/gpu/AgalGlslTranslator.h"
#include "platform/util/Error.h"

namespace agalprogramtest {

namespace {

using namespace agal;
using platform::AgalProgram;
using platform::AgalProgramKind;

AgalProgram parseVertex(const Writer& writer) {
    // The kind given must match the program's own header, as the "fragment program in the vertex
    // slot" case checks.
    return AgalProgram::parse(writer.bytes(), AgalProgramKind::Vertex);
}

AgalProgram parseFragment(const Writer& writer) {
    return AgalProgram::parse(writer.bytes(), AgalProgramKind::Fragment);
}

// The engine's textured, tinted quad batch program.
Writer quadVertex() {
    // The m44 writes the output from va0 using rows vc1 to vc4. va1 times vc0 goes to v0, and va2
    // is copied to v1.
    return vertex()
        .op(AgalOpcode::M44, op(), va(0), vc(1))
        .op(AgalOpcode::Mul, v(0), va(1), vc(0))
        .op(AgalOpcode::Mov, v(1), va(2));
}

Writer quadFragment(Sampler sampler = {}) {
    // Samples at v1 into ft1, then multiplies by v0 into the colour output.
    return fragment().tex(ft(1), v(1), sampler).op(AgalOpcode::Mul, oc(), ft(1), v(0));
}

TEST(AgalProgramTest, ReadsWhatTheEngineProgramsUse) {
    const AgalProgram program = parseVertex(quadVertex());
    EXPECT_EQ(program.instructions().size(), 3u);
    // Bit i is set when va i is read, so 0b111 means va0, va1 and va2.
    EXPECT_EQ(program.attributesUsed(), 0b111) << "va0..va2 are read";
    EXPECT_EQ(program.varyingsUsed(), 0b11);
    // vc0 through vc4 are read, which gives 5.
    EXPECT_EQ(program.constantRegistersUsed(), 5) << "m44 reads vc1..vc4";

    Sampler sampler;
    sampler.wrap = Wrap::Repeat;
    sampler.mip = Mip::Linear;
    sampler.filter = Filter::Linear;
    sampler.bias = -4;
    const AgalProgram fragmentProgram = parseFragment(quadFragment(sampler));
    ASSERT_TRUE(fragmentProgram.samplers()[0].has_value());
    EXPECT_EQ(fragmentProgram.samplers()[0]->wrap, platform::AgalWrap::Repeat);
    EXPECT_EQ(fragmentProgram.samplers()[0]->mip, platform::AgalMip::Linear);
    EXPECT_EQ(fragmentProgram.samplers()[0]->filter, platform::AgalFilter::Linear);
    // The bias is kept on the instruction's own sampler operand rather than on the per-slot
    // sampler options.
    EXPECT_EQ(fragmentProgram.instructions()[0].sampler.bias, -4);
    // Slot 1 is never sampled, so it stays empty.
    EXPECT_FALSE(fragmentProgram.samplers()[1].has_value());
}

TEST(AgalProgramTest, RelativeAddressingMakesEveryVertexConstantReadable) {
    const AgalProgram program =
        parseVertex(vertex().op(AgalOpcode::Mov, vt(0), relative(va(0), 1, 5)).op(AgalOpcode::Mov, op(), vt(0)));
    const auto& source = program.instructions()[0].source1;
    EXPECT_TRUE(source.relative);
    EXPECT_EQ(source.indexType, platform::AgalRegister::Attribute);
    EXPECT_EQ(source.indexComponent, 1);
    EXPECT_EQ(source.offset, 5);
    // Because any vertex constant could be read, all of them count as used.
    EXPECT_EQ(program.constantRegistersUsed(), AgalProgram::VERTEX_CONSTANTS);
    EXPECT_EQ(program.attributesUsed(), 0b1) << "the index register is an attribute read";
}

struct Malformed {
    const char* behaviour;
    std::function<std::vector<std::uint8_t>()> bytes;
    bool fragment;
    const char* message;
};

// Both helpers take the bytes by value and return a changed copy, so every case starts from the
// same valid mov.
std::vector<std::uint8_t> truncated(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<std::uint8_t> withByte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
}

std::vector<std::uint8_t> tooManyTokens() {
    Writer writer = vertex();
    // 2049 instructions, one more than the 2048 the parser accepts.
    for (int i = 0; i < 2049; ++i) writer.op(AgalOpcode::Mov, op(), va(0));
    return writer.bytes();
}

// Sets the sampler operand's bits directly, so cases can build encodings that Sampler's typed
// fields do not offer.
Sampler rawSampler(std::uint32_t bits, std::uint16_t index = 0) {
    Sampler sampler;
    sampler.rawBits = bits;
    sampler.index = index;
    return sampler;
}

TEST(AgalProgramTest, RefusesMalformedBytecode) {
    // One valid vertex instruction. Several cases change a single byte of it, and each case's
    // behaviour text names what that change stands for.
    const std::vector<std::uint8_t> mov = vertex().op(AgalOpcode::Mov, op(), va(0)).bytes();
    const Malformed cases[] = {
        {"empty bytecode (a failed assembly)", [] { return std::vector<std::uint8_t>{}; }, false, "empty"},
        {"shorter than the header", [&] { return truncated(mov, 5); }, false, "shorter"},
        {"a token cut short", [&] { return truncated(mov, mov.size() - 1); }, false, "whole number"},
        {"wrong version tag", [&] { return withByte(mov, 0, 0xA2); }, false, "tags"},
        {"version 2", [&] { return withByte(mov, 1, 2); }, false, "version 2"},
        {"a fragment program in the vertex slot", [&] { return withByte(mov, 6, 1); }, false, "fragment program"},
        {"unknown program kind", [&] { return withByte(mov, 6, 7); }, false, "kind"},
        {"more than 2048 instructions", tooManyTokens, false, "2048"},
        {"an unassigned opcode", [&] { return withByte(mov, 7, 34); }, false, "opcode 34"},
        {"a version-2 opcode (ddx)", [&] { return withByte(mov, 7, 26); }, false, "opcode 26"},
        {"tex in a vertex program", [] { return vertex().tex(vt(0), va(0), {}).bytes(); }, false, "fragment programs"},
        {"kil in a vertex program", [] { return vertex().kil(va(0)).bytes(); }, false, "fragment programs"},
        {"writing an attribute", [] { return vertex().op(AgalOpcode::Mov, va(0), va(1)).bytes(); }, false,
         "destination"},
        {"writing a constant", [] { return fragment().op(AgalOpcode::Mov, fc(0), ft(0)).bytes(); }, true,
         "destination"},
        {"temporary vt8", [] { return vertex().op(AgalOpcode::Mov, vt(8), va(0)).bytes(); }, false, "out of range"},
        {"output op1",
         [] {
             // Reg is built from raw type and index numbers here, as the case name gives.
             return vertex().op(AgalOpcode::Mov, Reg{3, 1}, va(0)).bytes();
         },
         false, "out of range"},
        {"empty write mask", [] { return vertex().op(AgalOpcode::Mov, Dst(op(), 0), va(0)).bytes(); }, false,
         "write mask"},
        {"write mask above 15", [] { return vertex().op(AgalOpcode::Mov, Dst(op(), 0x1F), va(0)).bytes(); }, false,
         "write mask"},
        {"attribute va8", [] { return vertex().op(AgalOpcode::Mov, op(), va(8)).bytes(); }, false, "out of range"},
        {"vertex constant vc128", [] { return vertex().op(AgalOpcode::Mov, op(), vc(128)).bytes(); }, false,
         "out of range"},
        {"fragment constant fc28", [] { return fragment().op(AgalOpcode::Mov, oc(), fc(28)).bytes(); }, true,
         "out of range"},
        {"m44 rows past vc127", [] { return vertex().op(AgalOpcode::M44, op(), va(0), vc(125)).bytes(); }, false,
         "out of range"},
        {"reading an output", [] { return vertex().op(AgalOpcode::Mov, vt(0), op()).bytes(); }, false,
         "cannot be read"},
        {"an attribute in a fragment program", [] { return fragment().op(AgalOpcode::Mov, oc(), va(0)).bytes(); }, true,
         "cannot be read"},
        {"a sampler as a source",
         [] {
             return fragment().op(AgalOpcode::Mov, oc(), Reg{5, 0}).bytes();
         },
         true, "cannot be read"},
        {"unknown register type 9",
         [] {
             return vertex().op(AgalOpcode::Mov, op(), Reg{9, 0}).bytes();
         },
         false, "cannot be read"},
        {"relative addressing in a fragment program",
         [] { return fragment().op(AgalOpcode::Mov, oc(), relative(v(0), 0, 0)).bytes(); }, true, "relative"},
        {"a varying as index register", [] { return vertex().op(AgalOpcode::Mov, op(), relative(v(0), 0, 0)).bytes(); },
         false, "index register"},
        {"index register va9", [] { return vertex().op(AgalOpcode::Mov, op(), relative(va(9), 0, 0)).bytes(); }, false,
         "out of range"},
        {"sampler fs8", [] { return fragment().tex(oc(), v(0), rawSampler(5, 8)).bytes(); }, true, "sampler index"},
        {"sampler operand of another register type", [] { return fragment().tex(oc(), v(0), rawSampler(4)).bytes(); },
         true, "not a texture sampler"},
        {"video texture", [] { return fragment().tex(oc(), v(0), rawSampler(5 | 3 << 8)).bytes(); }, true, "video"},
        {"cube texture", [] { return fragment().tex(oc(), v(0), rawSampler(5 | 1 << 12)).bytes(); }, true, "2d"},
        {"3d texture", [] { return fragment().tex(oc(), v(0), rawSampler(5 | 2 << 12)).bytes(); }, true, "2d"},
        {"unknown wrap mode", [] { return fragment().tex(oc(), v(0), rawSampler(5 | 4 << 20)).bytes(); }, true, "wrap"},
        {"unknown mipmap mode", [] { return fragment().tex(oc(), v(0), rawSampler(5 | 3 << 24)).bytes(); }, true,
         "mipmap"},
        {"anisotropic filtering", [] { return fragment().tex(oc(), v(0), rawSampler(5 | 2u << 28)).bytes(); }, true,
         "filter"},
        {"one sampler with two option sets",
         [] {
             Sampler repeat;
             repeat.wrap = Wrap::Repeat;
             // Sampler slot 0 is used twice, first with default options and then with repeat
             // wrapping.
             return fragment().tex(ft(0), v(0), {}).tex(oc(), v(0), repeat).bytes();
         },
         true, "different options"},
    };
    for (const Malformed& malformed : cases) {
        SCOPED_TRACE(malformed.behaviour);
        // The bytes are built inside the loop, so a throw while building is reported under this
        // case's trace.
        const auto bytes = malformed.bytes();
        const auto kind = malformed.fragment ? AgalProgramKind::Fragment : AgalProgramKind::Vertex;
        try {
            // Any exception other than ArgumentError escapes the catch and fails the whole test.
            AgalProgram::parse(bytes, kind);
            ADD_FAILURE() << "accepted";
        } catch (const platform::ArgumentError& error) {
            EXPECT_NE(std::string(error.what()).find("AGAL validation failed"), std::string::npos) << error.what();
            // Each message must carry both the common prefix and the phrase given for its case.
            EXPECT_NE(std::string(error.what()).find(malformed.message), std::string::npos) << error.what();
        }
    }
}

TEST(AgalProgramTest, TranslationFlipsIntoTexturesAndKeepsThreeComponentResultsOutOfW) {
    // m33 writes only x, y and z of vt0, which is then copied to the output.
    const AgalProgram vertexProgram =
        parseVertex(vertex().op(AgalOpcode::M33, Dst(vt(0)), va(0), vc(0)).op(AgalOpcode::Mov, op(), vt(0)));
    const AgalProgram fragmentProgram = parseFragment(fragment().op(AgalOpcode::Mov, oc(), fc(0)));
    const auto source = platform::AgalGlslTranslator::translate(vertexProgram, fragmentProgram);
    // The vertex source multiplies the output's y by a flip uniform.
    EXPECT_NE(source.vertex.find("op.y * qm_yFlip"), std::string::npos) << source.vertex;
    EXPECT_NE(source.vertex.find("vt0.xyz = "), std::string::npos) << "m33 writes x, y and z only\n" << source.vertex;
    // The m33 result must not be written as a full vec4 of dot products, which would also set w.
    EXPECT_EQ(source.vertex.find("vt0.xyzw = (vec4(dot"), std::string::npos) << source.vertex;
}

}  // namespace

}  // namespace agalprogramtest
