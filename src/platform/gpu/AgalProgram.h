#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

// Codes of the shader bytecode that Program3D::upload accepts (version 1; the layout the engine's
// shader assembler writes): a 7-byte header, then one 24-byte token per instruction.
enum class AgalProgramKind : std::uint8_t { Vertex = 0, Fragment = 1 };

enum class AgalRegister : std::uint8_t {
    Attribute = 0,    // va
    Constant = 1,     // vc, fc
    Temporary = 2,    // vt, ft
    Output = 3,       // op, oc
    Varying = 4,      // v
    Sampler = 5,      // fs
    DepthOutput = 6,  // fd
};

enum class AgalOpcode : std::uint32_t {
    Mov = 0x00,
    Add = 0x01,
    Sub = 0x02,
    Mul = 0x03,
    Div = 0x04,
    Rcp = 0x05,
    Min = 0x06,
    Max = 0x07,
    Frc = 0x08,
    Sqt = 0x09,
    Rsq = 0x0A,
    Pow = 0x0B,
    Log = 0x0C,
    Exp = 0x0D,
    Nrm = 0x0E,
    Sin = 0x0F,
    Cos = 0x10,
    Crs = 0x11,
    Dp3 = 0x12,
    Dp4 = 0x13,
    Abs = 0x14,
    Neg = 0x15,
    Sat = 0x16,
    M33 = 0x17,
    M44 = 0x18,
    M34 = 0x19,
    Kil = 0x27,
    Tex = 0x28,
    Sge = 0x29,
    Slt = 0x2A,
    Sgn = 0x2B,
    Seq = 0x2C,
    Sne = 0x2D,
};

enum class AgalWrap : std::uint8_t { Clamp = 0, Repeat = 1, ClampURepeatV = 2, RepeatUClampV = 3 };
enum class AgalMip : std::uint8_t { None = 0, Nearest = 1, Linear = 2 };
enum class AgalFilter : std::uint8_t { Nearest = 0, Linear = 1 };

struct AgalDestination {
    AgalRegister type = AgalRegister::Temporary;
    std::uint16_t index = 0;
    std::uint8_t mask = 0xF;  // x = 1, y = 2, z = 4, w = 8
};

struct AgalSource {
    AgalRegister type = AgalRegister::Temporary;
    // For relative addressing, the number of the index register; otherwise the register itself.
    std::uint16_t index = 0;
    std::uint8_t swizzle = 0xE4;  // four 2-bit component codes, first in the lowest bits
    bool relative = false;
    AgalRegister indexType = AgalRegister::Attribute;
    std::uint8_t indexComponent = 0;
    std::uint8_t offset = 0;
};

// The sampling state of one texture sampler register.
struct AgalSamplerState {
    AgalWrap wrap = AgalWrap::Clamp;
    AgalMip mip = AgalMip::None;
    AgalFilter filter = AgalFilter::Nearest;
    bool operator==(const AgalSamplerState&) const = default;
};

struct AgalSampler {
    std::uint16_t index = 0;
    std::int8_t bias = 0;  // level-of-detail bias times 8
    AgalSamplerState state;
};

struct AgalInstruction {
    AgalOpcode opcode = AgalOpcode::Mov;
    bool hasDestination = true;
    AgalDestination destination;
    AgalSource source1;
    AgalSource source2;   // unused by one-source instructions and by tex
    AgalSampler sampler;  // tex only
};

// One shader program read from bytecode and checked completely before anything uses it: the
// header, every opcode, register type, index (within the version-1 ranges), write mask, relative
// address and sampler option. Whatever it does not understand is refused, never guessed.
class AgalProgram {
public:
    static constexpr std::size_t HEADER_SIZE = 7;
    static constexpr std::size_t TOKEN_SIZE = 24;
    static constexpr std::size_t MAX_TOKENS = 2048;
    static constexpr int SAMPLERS = 8;
    static constexpr int ATTRIBUTES = 8;
    static constexpr int VARYINGS = 8;
    static constexpr int TEMPORARIES = 8;
    static constexpr int VERTEX_CONSTANTS = 128;
    static constexpr int FRAGMENT_CONSTANTS = 28;

    // Throws ArgumentError "AGAL validation failed: ..." naming the first fault and its token.
    static AgalProgram parse(std::span<const std::uint8_t> bytecode, AgalProgramKind expectedKind);

    AgalProgramKind kind() const noexcept { return mKind; }
    const std::vector<AgalInstruction>& instructions() const noexcept { return mInstructions; }

    // Bit i set: register i of the bank is read or written somewhere.
    std::uint8_t attributesUsed() const noexcept { return mAttributes; }
    std::uint8_t varyingsUsed() const noexcept { return mVaryings; }
    std::uint8_t temporariesUsed() const noexcept { return mTemporaries; }
    // Number of constant registers from 0 that the program may read (all with relative addressing).
    int constantRegistersUsed() const noexcept { return mConstantRegisters; }
    bool writesDepth() const noexcept { return mWritesDepth; }
    const std::array<std::optional<AgalSamplerState>, SAMPLERS>& samplers() const noexcept { return mSamplers; }

private:
    AgalProgramKind mKind = AgalProgramKind::Vertex;
    std::vector<AgalInstruction> mInstructions;
    std::uint8_t mAttributes = 0;
    std::uint8_t mVaryings = 0;
    std::uint8_t mTemporaries = 0;
    int mConstantRegisters = 0;
    bool mWritesDepth = false;
    std::array<std::optional<AgalSamplerState>, SAMPLERS> mSamplers{};

    friend class AgalProgramReader;
};

// Number of registers a matrix instruction reads from its second source (0 for other opcodes).
int agalMatrixRows(AgalOpcode opcode) noexcept;

}  // namespace platform
