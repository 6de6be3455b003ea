/*
 * Pins the assembler's static tables: the opcode map, the sampler-option map, and the register
 * map, whose ranges depend on the version and limit flag of the latest assemble call. Expected
 * rows are listed in full and looked up by name, and the map sizes are checked too, so an added,
 * removed or changed row fails a test. The tests build an AgalAssembler before reading the tables
 * through its static accessors. Aliases are checked to be the very same record as their bank.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/agal/AgalAssembler.h"

using vovuvuzo::AgalAssembler;

namespace {

// numRegister is the operand count that the wrong-number-of-operands error checks, such as add's
// 3. emitCode is the token's first byte; tex's 40 appears there as 28 hex.
struct OpCodeCase {
    const char* name;
    std::uint32_t numRegister;
    std::uint32_t emitCode;
    std::uint32_t flags;
};

// The instruction set as the GPU translator reads it: a wrong code here draws wrong pixels.
const std::vector<OpCodeCase> kOpCodes = {
    {"mov", 2, 0, 0},      {"add", 3, 1, 0},      {"sub", 3, 2, 0},      {"mul", 3, 3, 0},      {"div", 3, 4, 0},
    {"rcp", 2, 5, 0},      {"min", 3, 6, 0},      {"max", 3, 7, 0},      {"frc", 2, 8, 0},      {"sqt", 2, 9, 0},
    {"rsq", 2, 10, 0},     {"pow", 3, 11, 0},     {"log", 2, 12, 0},     {"exp", 2, 13, 0},     {"nrm", 2, 14, 0},
    {"sin", 2, 15, 0},     {"cos", 2, 16, 0},     {"crs", 3, 17, 0},     {"dp3", 3, 18, 0},     {"dp4", 3, 19, 0},
    {"abs", 2, 20, 0},     {"neg", 2, 21, 0},     {"sat", 2, 22, 0},     {"m33", 3, 23, 16},    {"m44", 3, 24, 16},
    {"m34", 3, 25, 16},    {"ddx", 2, 26, 288},   {"ddy", 2, 27, 288},   {"ife", 2, 28, 897},   {"ine", 2, 29, 897},
    {"ifg", 2, 30, 897},   {"ifl", 2, 31, 897},   {"els", 0, 32, 1921},  {"eif", 0, 33, 1409},  {"kil", 1, 39, 160},
    {"tex", 3, 40, 40},    {"sge", 3, 41, 0},     {"slt", 3, 42, 0},     {"sgn", 2, 43, 0},     {"seq", 3, 44, 0},
    {"sne", 3, 45, 0},
};

// shift and value are checked against flag() and mask(), and an option sets value << shift in the
// sampler bits; linear, for example, sets 1 << 28. Synonyms such as wrap and repeat share the same
// field and value.
struct SamplerCase {
    const char* name;
    std::uint32_t shift;
    std::uint32_t value;
};

const std::vector<SamplerCase> kSamplers = {
    {"rgba", 8, 0},          {"dxt1", 8, 1},           {"dxt5", 8, 2},          {"video", 8, 3},
    {"2d", 12, 0},           {"3d", 12, 2},            {"cube", 12, 1},         {"mipnearest", 24, 1},
    {"miplinear", 24, 2},    {"mipnone", 24, 0},       {"nomip", 24, 0},        {"nearest", 28, 0},
    {"linear", 28, 1},       {"anisotropic2x", 28, 2}, {"anisotropic4x", 28, 3}, {"anisotropic8x", 28, 4},
    {"anisotropic16x", 28, 5}, {"centroid", 16, 1},    {"single", 16, 2},       {"ignoresampler", 16, 4},
    {"repeat", 20, 1},       {"wrap", 20, 1},          {"clamp", 20, 0},        {"clamp_u_repeat_v", 20, 2},
    {"repeat_u_clamp_v", 20, 3},
};

// Assembling empty source rebuilds the static register map for this version and limit flag. The
// returned reference outlives the local assembler, but the next call rebuilds that same map.
const AgalAssembler::RegisterMap& registersAfterAssembling(std::uint32_t version, bool ignoreLimits) {
    AgalAssembler assembler;
    assembler.assemble("vertex", "", version, ignoreLimits);
    return AgalAssembler::REGMAP();
}

}  // namespace

TEST(AgalTables, OpcodeTableHoldsExactlyTheInstructionSet) {
    AgalAssembler assembler;
    const auto& opcodes = AgalAssembler::OPMAP();
    // 41 entries, and all 41 rows are found, so an extra or missing instruction fails the test.
    EXPECT_EQ(opcodes.size(), 41u);
    EXPECT_EQ(opcodes.count("ted"), 0u) << "\"ted\" is a named constant without an instruction";
    for (const auto& expected : kOpCodes) {
        SCOPED_TRACE(expected.name);
        const auto found = opcodes.find(expected.name);
        ASSERT_NE(found, opcodes.end());
        EXPECT_EQ(found->second->name(), expected.name);
        EXPECT_EQ(found->second->numRegister(), expected.numRegister);
        EXPECT_EQ(found->second->emitCode(), expected.emitCode);
        EXPECT_EQ(found->second->flags(), expected.flags);
    }
}

TEST(AgalTables, SamplerTableHoldsEveryOptionWithItsFieldAndValue) {
    AgalAssembler assembler;
    const auto& samplers = AgalAssembler::SAMPLEMAP();
    // 25 entries, matching the 25 listed rows.
    EXPECT_EQ(samplers.size(), 25u);
    for (const auto& expected : kSamplers) {
        SCOPED_TRACE(expected.name);
        const auto found = samplers.find(expected.name);
        ASSERT_NE(found, samplers.end());
        EXPECT_EQ(found->second->flag(), expected.shift);
        EXPECT_EQ(found->second->mask(), expected.value);
    }
}

TEST(AgalTables, RegisterRangesFollowTheVersionOfTheLastAssembly) {
    struct Case {
        std::uint32_t version;
        bool ignoreLimits;
        std::vector<std::pair<const char*, std::uint32_t>> ranges;
    };
    // Version 0 is listed only for the banks it shares with version 3. With limits ignored, every
    // bank reaches 1024.
    const std::vector<Case> cases = {
        {1, false, {{"va", 7}, {"vc", 127}, {"vt", 7}, {"vo", 0}, {"vi", 7}, {"fc", 27}, {"ft", 7}, {"fs", 7}, {"fo", 0}, {"fd", 4294967295u}}},
        {2, false, {{"va", 7}, {"vc", 249}, {"vt", 25}, {"vo", 0}, {"vi", 9}, {"fc", 63}, {"ft", 25}, {"fs", 7}, {"fo", 3}, {"fd", 0}}},
        {3, false, {{"va", 15}, {"vc", 249}, {"vt", 25}, {"vo", 0}, {"vi", 9}, {"fc", 199}, {"ft", 25}, {"fs", 7}, {"fo", 3}, {"fd", 0}}},
        {0, false, {{"va", 15}, {"vc", 249}, {"fc", 199}, {"fo", 3}, {"fd", 0}}},
        {1, true, {{"va", 1024}, {"vc", 1024}, {"vt", 1024}, {"vo", 1024}, {"vi", 1024}, {"fc", 1024}, {"ft", 1024}, {"fs", 1024}, {"fo", 1024}, {"fd", 1024}}},
    };
    for (const auto& testCase : cases) {
        const auto& registers = registersAfterAssembling(testCase.version, testCase.ignoreLimits);
        // Sixteen entries: the ten banks plus the aliases oc, op, od, v, i and fi.
        EXPECT_EQ(registers.size(), 16u);
        for (const auto& [name, range] : testCase.ranges) {
            SCOPED_TRACE("version " + std::to_string(testCase.version) + (testCase.ignoreLimits ? " ignoring limits" : "") + ", bank " + name);
            ASSERT_EQ(registers.count(name), 1u);
            EXPECT_EQ(registers.at(name)->range(), range);
        }
    }
}

TEST(AgalTables, AliasesAreTheSameRecordAsTheirBank) {
    // Aliases point to their bank's own record, so == checks identity, and a rebuild changes an
    // alias together with its bank.
    const auto& registers = registersAfterAssembling(1, false);
    EXPECT_EQ(registers.at("oc"), registers.at("fo"));
    EXPECT_EQ(registers.at("op"), registers.at("vo"));
    EXPECT_EQ(registers.at("od"), registers.at("fd"));
    for (const char* alias : {"v", "i", "fi"}) {
        SCOPED_TRACE(alias);
        EXPECT_EQ(registers.at(alias), registers.at("vi"));
    }
    EXPECT_EQ(registers.at("oc")->name(), "fo") << "an alias carries its bank's own name";
    EXPECT_EQ(registersAfterAssembling(2, false).at("oc")->range(), 3u) << "aliases follow a rebuild";
}

TEST(AgalTables, RecordsPrintTheirFields) {
    AgalAssembler assembler;
    // This is the format the debug trace prints for each row.
    EXPECT_EQ(AgalAssembler::OPMAP().at("mov")->toString(), "[OpCode name=\"mov\", numRegister=2, emitCode=0, flags=0]");
    EXPECT_EQ(AgalAssembler::OPMAP().at("tex")->toString(), "[OpCode name=\"tex\", numRegister=3, emitCode=40, flags=40]");
    EXPECT_EQ(AgalAssembler::SAMPLEMAP().at("linear")->toString(), "[Sampler name=\"linear\", flag=\"28\", mask=1]");
    EXPECT_EQ(registersAfterAssembling(1, false).at("vc")->toString(),
              "[Register name=\"vc\", longName=\"vertex constant\", emitCode=1, range=127, flags=66]");
}

TEST(AgalTables, BanksCarryTheirRegisterTypeAndFlags) {
    struct Case {
        const char* name;
        const char* longName;
        std::uint32_t emitCode;
        std::uint32_t flags;
    };
    // Constants, temporaries and outputs share emitCodes 1, 2 and 3 across vertex and fragment
    // programs; the banks differ in their flags.
    const std::vector<Case> cases = {
        {"va", "vertex attribute", 0, 66},  {"vc", "vertex constant", 1, 66},     {"vt", "vertex temporary", 2, 67},
        {"vo", "vertex output", 3, 65},     {"vi", "varying", 4, 99},             {"fc", "fragment constant", 1, 34},
        {"ft", "fragment temporary", 2, 35}, {"fs", "texture sampler", 5, 34},    {"fo", "fragment output", 3, 33},
        {"fd", "fragment depth output", 6, 33},
    };
    const auto& registers = registersAfterAssembling(1, false);
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.name);
        const auto* bank = registers.at(expected.name);
        EXPECT_EQ(bank->name(), expected.name);
        EXPECT_EQ(bank->longName(), expected.longName);
        EXPECT_EQ(bank->emitCode(), expected.emitCode);
        EXPECT_EQ(bank->flags(), expected.flags);
    }
}
