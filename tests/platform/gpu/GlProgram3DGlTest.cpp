/*
 * Checks the GL translation of AGAL programs by drawing one pixel and comparing its colour. Each
 * opcode case builds a fragment program with unary or binary and loads its constants from fc0
 * onward through shade. It then compares the read-back pixel with the expected vector, clamped
 * into 0..1 and packed by argb, allowing one step per channel. The other tests pass a value from a
 * vertex program to the fragment program through relative constant addressing, link each vertex
 * and sampler combination the engine assembles, and check that a failed upload keeps the earlier
 * program.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "GlTestScene.h"

namespace glprogram3dgltest {

namespace {

using namespace agal;
using Vec = std::array<double, 4>;

class GlProgram3DGlTest : public GlTestScene {
protected:
    void SetUp() override {
        GlTestScene::SetUp();
        // Every test here reads pixel (0, 0) of a 1x1 back buffer, so a full-target quad covers
        // exactly the pixel checked.
        configure(1, 1);
    }

    // Draws one pixel with the fragment program and the fragment constants; returns its colour.
    std::uint32_t shade(const Writer& fragmentProgram, const std::vector<Vec>& constants) {
        // Flattens the vectors in order, four values per register, so constants[i] lands in fc i;
        // two vectors fill fc0 and fc1.
        std::vector<double> values;
        for (const Vec& constant : constants) values.insert(values.end(), constant.begin(), constant.end());
        context->setProgramConstantsFromVector("fragment", 0, values);
        // Clearing to transparent black before each draw keeps a previous case's colour from being
        // read again if this draw writes nothing.
        context->clear(0, 0, 0, 0);
        // The vertex program copies va0 straight to op, so drawQuad's default full quad covers the
        // single pixel.
        drawQuad(program(vertex().op(AgalOpcode::Mov, op(), va(0)), fragmentProgram));
        return at(readBack(), 0, 0);
    }

    // Clamps each expected channel into 0..1 before argb, the range a colour output takes in the
    // back buffer; an expected -0.2 would compare as 0.
    static std::uint32_t expected(const Vec& colour) {
        auto clamped = [](double value) { return std::clamp(value, 0.0, 1.0); };
        return argb(clamped(colour[0]), clamped(colour[1]), clamped(colour[2]), clamped(colour[3]));
    }
};

// Writes op(fc0) into ft0 and then moves ft0 to oc, so the result passes through a temporary
// register before the output.
Writer unary(AgalOpcode code) {
    return fragment().op(code, ft(0), fc(0)).op(AgalOpcode::Mov, oc(), ft(0));
}

// Same shape with fc0 as first source and fc1 as second; the matrix opcodes read their rows from
// fc1 onward, which is why the m44 case fills fc1..fc4.
Writer binary(AgalOpcode code) {
    return fragment().op(code, ft(0), fc(0), fc(1)).op(AgalOpcode::Mov, oc(), ft(0));
}

TEST_F(GlProgram3DGlTest, EveryInstructionComputesWhatItsOpcodeMeans) {
    // result is the colour before clamping; cases that write only x, y and z expect w = 0, which
    // is what ft0.w must read after the instruction.
    struct Case {
        const char* instruction;
        Writer program;
        std::vector<Vec> constants;
        Vec result;
    };
    // Angles for sin and cos chosen so the results are exact, e.g. sin(pi / 6) = 0.5; the last
    // case loads 28 registers so that fc27, the highest fragment register, holds a value.
    const double pi = 3.14159265358979;
    // Expected vectors worked by hand: frc of -0.25 is 0.75; sgn of -2 is -1, clamped to 0; dp3
    // ignores the w values 9 and gives 0.05 + 0.1 + 0.15 = 0.3 in all four channels; crs of (-0.2,
    // -0.5, 0.5) and (0.5, -0.4, 0.1) is (0.15, 0.27, 0.33); m44 dots fc0 with fc1..fc4, e.g. 0.1
    // + 0.1 + 0.1 + 0.1 = 0.4 for fc1; in the swizzle case fc1.wzyx is (0.8, 0.7, 0.6, 0.5) and
    // mask yw keeps its y and w.
    const Case cases[] = {
        {"mov", unary(AgalOpcode::Mov), {{0.1, 0.2, 0.3, 0.4}}, {0.1, 0.2, 0.3, 0.4}},
        {"add", binary(AgalOpcode::Add), {{0.25, 0.5, 0.1, 0.2}, {0.5, 0.25, 0.3, 0.4}}, {0.75, 0.75, 0.4, 0.6}},
        {"sub", binary(AgalOpcode::Sub), {{0.75, 0.5, 0.4, 1}, {0.25, 0.5, 0.1, 0.5}}, {0.5, 0, 0.3, 0.5}},
        {"mul", binary(AgalOpcode::Mul), {{0.5, 0.5, 1, 0.8}, {0.5, 1, 0.25, 0.5}}, {0.25, 0.5, 0.25, 0.4}},
        {"div", binary(AgalOpcode::Div), {{0.25, 0.5, 0.1, 0.3}, {0.5, 1, 0.2, 0.6}}, {0.5, 0.5, 0.5, 0.5}},
        {"rcp", unary(AgalOpcode::Rcp), {{2, 4, 1, 1.25}}, {0.5, 0.25, 1, 0.8}},
        {"min", binary(AgalOpcode::Min), {{0.2, 0.8, 0.5, 0.1}, {0.4, 0.6, 0.5, 0.9}}, {0.2, 0.6, 0.5, 0.1}},
        {"max", binary(AgalOpcode::Max), {{0.2, 0.8, 0.5, 0.1}, {0.4, 0.6, 0.5, 0.9}}, {0.4, 0.8, 0.5, 0.9}},
        {"frc", unary(AgalOpcode::Frc), {{1.25, 2.5, -0.25, 3.75}}, {0.25, 0.5, 0.75, 0.75}},
        {"sqt", unary(AgalOpcode::Sqt), {{0.25, 0.64, 0.01, 1}}, {0.5, 0.8, 0.1, 1}},
        {"rsq", unary(AgalOpcode::Rsq), {{4, 16, 1, 6.25}}, {0.5, 0.25, 1, 0.4}},
        {"pow", binary(AgalOpcode::Pow), {{0.25, 0.5, 0.81, 0.5}, {0.5, 2, 0.5, 1}}, {0.5, 0.25, 0.9, 0.5}},
        {"log", unary(AgalOpcode::Log), {{2, 1.5, 1, 1.25}}, {1, std::log2(1.5), 0, std::log2(1.25)}},
        {"exp", unary(AgalOpcode::Exp), {{-1, -2, 0, -0.5}}, {0.5, 0.25, 1, std::exp2(-0.5)}},
        {"nrm writes x, y and z", unary(AgalOpcode::Nrm), {{3, 4, 0, 0.5}}, {0.6, 0.8, 0, 0}},
        {"sin", unary(AgalOpcode::Sin), {{pi / 6, pi / 2, 0, 0.2}}, {0.5, 1, 0, std::sin(0.2)}},
        {"cos", unary(AgalOpcode::Cos), {{pi / 3, 0, pi / 2, 0.2}}, {0.5, 1, 0, std::cos(0.2)}},
        {"crs writes x, y and z",
         binary(AgalOpcode::Crs),
         {{-0.2, -0.5, 0.5, 1}, {0.5, -0.4, 0.1, 1}},
         {0.15, 0.27, 0.33, 0}},
        {"dp3", binary(AgalOpcode::Dp3), {{0.1, 0.2, 0.3, 9}, {0.5, 0.5, 0.5, 9}}, {0.3, 0.3, 0.3, 0.3}},
        {"dp4", binary(AgalOpcode::Dp4), {{0.1, 0.2, 0.3, 0.4}, {0.5, 0.5, 0.5, 0.5}}, {0.5, 0.5, 0.5, 0.5}},
        {"abs", unary(AgalOpcode::Abs), {{-0.25, 0.5, -1, 0}}, {0.25, 0.5, 1, 0}},
        {"neg", unary(AgalOpcode::Neg), {{-0.25, -0.5, -1, 0}}, {0.25, 0.5, 1, 0}},
        {"sat", unary(AgalOpcode::Sat), {{-0.5, 0.5, 1.5, 1}}, {0, 0.5, 1, 1}},
        {"m33 writes x, y and z",
         binary(AgalOpcode::M33),
         {{0.5, 0.25, 1, 7}, {0.2, 0.4, 0.1, 7}, {0, 0.4, 0.3, 7}, {0.2, 0.8, 0.1, 7}},
         {0.3, 0.4, 0.4, 0}},
        {"m44",
         binary(AgalOpcode::M44),
         {{0.5, 0.25, 1, 0.5}, {0.2, 0.4, 0.1, 0.2}, {0, 0.4, 0.3, 0}, {0.2, 0.8, 0.1, 0.2}, {1, 0, 0, 0}},
         {0.4, 0.4, 0.5, 0.5}},
        {"m34 writes x, y and z",
         binary(AgalOpcode::M34),
         {{0.5, 0.25, 1, 0.5}, {0.2, 0.4, 0.1, 0.2}, {0, 0.4, 0.3, 0}, {0.2, 0.8, 0.1, 0.2}},
         {0.4, 0.4, 0.5, 0}},
        {"sge", binary(AgalOpcode::Sge), {{0.2, 0.5, 0.7, 0.1}, {0.2, 0.6, 0.3, 0.1}}, {1, 0, 1, 1}},
        {"slt", binary(AgalOpcode::Slt), {{0.2, 0.5, 0.7, 0.1}, {0.2, 0.6, 0.3, 0.1}}, {0, 1, 0, 0}},
        {"seq", binary(AgalOpcode::Seq), {{0.2, 0.5, 0.7, 0.1}, {0.2, 0.6, 0.3, 0.1}}, {1, 0, 0, 1}},
        {"sne", binary(AgalOpcode::Sne), {{0.2, 0.5, 0.7, 0.1}, {0.2, 0.6, 0.3, 0.1}}, {0, 1, 1, 0}},
        {"sgn", unary(AgalOpcode::Sgn), {{3, 0, 0.5, -2}}, {1, 0, 1, 0}},
        {"source swizzle and write mask",
         fragment()
             .op(AgalOpcode::Mov, ft(0), fc(0))
             .op(AgalOpcode::Mov, Dst(ft(0), mask("yw")), Src(fc(1), swizzle("wzyx")))
             .op(AgalOpcode::Mov, oc(), ft(0)),
         {{0.1, 0.2, 0.3, 0.4}, {0.5, 0.6, 0.7, 0.8}},
         {0.1, 0.7, 0.3, 0.5}},
        {"a short swizzle repeats its last component",
         fragment().op(AgalOpcode::Mov, oc(), Src(fc(0), swizzle("zx"))),
         {{0.1, 0.2, 0.3, 0.4}},
         {0.3, 0.1, 0.1, 0.1}},
        {"the last fragment constant",
         fragment().op(AgalOpcode::Mov, oc(), fc(27)),
         std::vector<Vec>(28, Vec{0.2, 0.4, 0.6, 0.8}),
         {0.2, 0.4, 0.6, 0.8}},
    };
    for (const Case& each : cases) {
        // All cases share one test, so the trace names the case that failed.
        SCOPED_TRACE(each.instruction);
        const std::uint32_t got = shade(each.program, each.constants);
        // A tolerance of 1 of 255 per channel absorbs rounding to 8 bits, e.g. log2(1.5) of about
        // 0.585 falls between two steps.
        EXPECT_TRUE(near(got, expected(each.result), 1)) << hex(got) << " expected " << hex(expected(each.result));
    }
}

TEST_F(GlProgram3DGlTest, VertexProgramsAddressConstantsRelativelyAndPassVaryings) {
    // va1.x selects the register: vc[va1.x + 2] with va1.x = 1 reads vc3.
    auto relativeProgram = program(vertex()
                                       .op(AgalOpcode::Mov, op(), va(0))
                                       .op(AgalOpcode::Mov, vt(0), relative(va(1), 0, 2))
                                       .op(AgalOpcode::Mov, v(3), vt(0)),
                                   fragment().op(AgalOpcode::Mov, oc(), v(3)));
    // Sixteen values fill vc0..vc3 and only vc3 holds a colour; reading any other register would
    // give transparent black.
    context->setProgramConstantsFromVector("vertex", 0,
                                           std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8});
    context->clear(0, 0, 0, 0);
    // With uv all 1, va1 is (1, 1) at every vertex, so the index va1.x + 2 is 3 everywhere and v3
    // is constant across the quad.
    drawQuad(relativeProgram, FULL, {1, 1, 1, 1});
    const std::uint32_t got = at(readBack(), 0, 0);
    // 0.2, 0.4, 0.6 and 0.8 round to 51, 102, 153 and 204, i.e. 0xCC336699.
    EXPECT_TRUE(near(got, argb(0.2, 0.4, 0.6, 0.8))) << hex(got);
}

TEST_F(GlProgram3DGlTest, EveryProgramTheEngineAssemblesLinks) {
    // program() uploads both byte streams and any failure surfaces as an exception, so each
    // EXPECT_NO_THROW below checks that one pair links.
    const Writer quadVertex = vertex().op(AgalOpcode::M44, op(), va(0), vc(1)).op(AgalOpcode::Mul, v(0), va(1), vc(0));
    const Writer tintedVertex = vertex()
                                    .op(AgalOpcode::M44, op(), va(0), vc(1))
                                    .op(AgalOpcode::Mul, v(0), va(1), vc(0))
                                    .op(AgalOpcode::Mov, v(1), va(2));
    const Writer plainVertex = vertex().op(AgalOpcode::M44, op(), va(0), vc(1)).op(AgalOpcode::Mov, v(1), va(2));
    const Writer particleVertex = vertex()
                                      .op(AgalOpcode::M44, op(), va(0), vc(0))
                                      .op(AgalOpcode::Mul, v(0), va(1), vc(4))
                                      .op(AgalOpcode::Mov, v(1), va(2));
    int linked = 0;
    EXPECT_NO_THROW(program(quadVertex, fragment().op(AgalOpcode::Mov, oc(), v(0))));
    Sampler filterSampler;
    filterSampler.filter = Filter::Linear;
    EXPECT_NO_THROW(program(vertex().op(AgalOpcode::M44, op(), va(0), vc(0)).op(AgalOpcode::Mov, v(0), va(1)),
                            fragment().tex(oc(), v(0), filterSampler)));
    // 2 wraps × 3 texture types × 2 filters × 3 mip modes give 36 samplers, each linked with three
    // program pairs.
    for (Wrap wrap : {Wrap::Clamp, Wrap::Repeat}) {
        for (TexType type : {TexType::Rgba, TexType::Dxt1, TexType::Dxt5}) {
            for (Filter filter : {Filter::Nearest, Filter::Linear}) {
                for (Mip mip : {Mip::None, Mip::Nearest, Mip::Linear}) {
                    Sampler sampler;
                    sampler.wrap = wrap;
                    sampler.type = type;
                    sampler.filter = filter;
                    sampler.mip = mip;
                    const Writer tinted = fragment().tex(ft(1), v(1), sampler).op(AgalOpcode::Mul, oc(), ft(1), v(0));
                    // The sampler bits identify which of the 36 combinations failed.
                    SCOPED_TRACE("sampler bits " + std::to_string(sampler.bits()));
                    EXPECT_NO_THROW(program(tintedVertex, tinted));
                    EXPECT_NO_THROW(program(plainVertex, fragment().tex(oc(), v(1), sampler)));
                    EXPECT_NO_THROW(program(particleVertex, tinted));
                    linked += 3;
                }
            }
        }
    }
    // 36 × 3 = 108, proving the loops visited every combination.
    EXPECT_EQ(linked, 108);
}

TEST_F(GlProgram3DGlTest, AFailedUploadLeavesTheProgramAsItWas) {
    // solidProgram has already uploaded a working program, which the failed upload below must
    // keep.
    auto solid = solidProgram();
    // An empty vertex byte stream is refused with ArgumentError.
    EXPECT_THROW(solid->upload(std::vector<std::uint8_t>{}, fragment().bytes()), platform::ArgumentError);
    setColour(0, 1, 0, 1);
    context->clear(0, 0, 0, 1);
    drawQuad(solid);
    // fc0 is green, so if the earlier upload still draws, the pixel is opaque green 0xFF00FF00
    // over the black clear.
    EXPECT_EQ(at(readBack(), 0, 0), 0xFF00FF00u);
}

}  // namespace

}  // namespace glprogram3dgltest
