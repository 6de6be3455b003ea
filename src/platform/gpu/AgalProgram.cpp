/*
 * Reads shader bytecode into an AgalProgram and checks it before storing anything.
 * AgalProgram::parse builds an AgalProgramReader, which checks the 7-byte header and then decodes
 * each 24-byte token into an AgalInstruction. Each opcode is looked up in the OPCODES table, and
 * each register operand is checked against bankRules for the program kind. While it reads, the
 * reader records which attributes, varyings, temporaries, constants, samplers and depth output are
 * used, writing them into the program's private fields as its friend. The first fault throws
 * ArgumentError through fail. A reader is single-use because read moves its program out.
 */
#include "platform/gpu/AgalProgram.h"

#include <algorithm>
#include <string>

#include "platform/util/Error.h"

namespace platform {

namespace {

// The header is byte 0 the version tag, bytes 1 to 4 the little-endian version, byte 5 the kind
// tag and byte 6 the program kind.
constexpr std::uint8_t VERSION_TAG = 0xA0;
constexpr std::uint8_t KIND_TAG = 0xA1;
constexpr std::uint32_t SUPPORTED_VERSION = 1;
// Bit 15 of a source's 16-bit select word marks relative addressing; bits 0 and 1 choose the index
// component.
constexpr std::uint16_t RELATIVE_FLAG = 0x8000;
// The value the lowest nibble of a sampler operand's flags must hold.
constexpr std::uint32_t SAMPLER_REGISTER_TYPE = 5;

// Operand layout of one opcode: source2 is read only when sources is 2, and a sampler is read from
// the bytes source2 would otherwise occupy.
struct OpcodeInfo {
    AgalOpcode opcode;
    int sources;  // register sources, not counting a sampler
    bool destination;
    bool fragmentOnly;
    bool sampler;
};

// Any code missing from this table is refused as unsupported; the order of entries does not matter
// because findOpcode scans all of them.
constexpr OpcodeInfo OPCODES[] = {
    {AgalOpcode::Mov, 1, true, false, false}, {AgalOpcode::Add, 2, true, false, false},
    {AgalOpcode::Sub, 2, true, false, false}, {AgalOpcode::Mul, 2, true, false, false},
    {AgalOpcode::Div, 2, true, false, false}, {AgalOpcode::Rcp, 1, true, false, false},
    {AgalOpcode::Min, 2, true, false, false}, {AgalOpcode::Max, 2, true, false, false},
    {AgalOpcode::Frc, 1, true, false, false}, {AgalOpcode::Sqt, 1, true, false, false},
    {AgalOpcode::Rsq, 1, true, false, false}, {AgalOpcode::Pow, 2, true, false, false},
    {AgalOpcode::Log, 1, true, false, false}, {AgalOpcode::Exp, 1, true, false, false},
    {AgalOpcode::Nrm, 1, true, false, false}, {AgalOpcode::Sin, 1, true, false, false},
    {AgalOpcode::Cos, 1, true, false, false}, {AgalOpcode::Crs, 2, true, false, false},
    {AgalOpcode::Dp3, 2, true, false, false}, {AgalOpcode::Dp4, 2, true, false, false},
    {AgalOpcode::Abs, 1, true, false, false}, {AgalOpcode::Neg, 1, true, false, false},
    {AgalOpcode::Sat, 1, true, false, false}, {AgalOpcode::M33, 2, true, false, false},
    {AgalOpcode::M44, 2, true, false, false}, {AgalOpcode::M34, 2, true, false, false},
    {AgalOpcode::Kil, 1, false, true, false}, {AgalOpcode::Tex, 1, true, true, true},
    {AgalOpcode::Sge, 2, true, false, false}, {AgalOpcode::Slt, 2, true, false, false},
    {AgalOpcode::Sgn, 1, true, false, false}, {AgalOpcode::Seq, 2, true, false, false},
    {AgalOpcode::Sne, 2, true, false, false},
};

// Linear scan; a code not in the table, such as 0x1A, gives nullptr.
const OpcodeInfo* findOpcode(std::uint32_t code) noexcept {
    for (const OpcodeInfo& info : OPCODES) {
        if (static_cast<std::uint32_t>(info.opcode) == code) return &info;
    }
    return nullptr;
}

// What a register bank allows in one program kind (version-1 ranges; -1: not available).
struct BankRules {
    int highestIndex;
    bool readable;
    bool writable;
};

// type is the raw byte, numbered as in AgalRegister. Sampler type 5 falls to default, so it can
// never be an ordinary operand. Attributes exist only in vertex programs and are read-only;
// constants allow 0..127 in vertex programs and 0..27 in fragment programs; output allows only
// index 0 and is write-only. Temporaries and varyings allow 0..7 for reading and writing in both
// kinds; depth output exists only in fragment programs. A highestIndex of -1 makes any index fail.
BankRules bankRules(AgalProgramKind kind, std::uint8_t type) noexcept {
    const bool vertex = kind == AgalProgramKind::Vertex;
    switch (type) {
        case 0:
            return vertex ? BankRules{7, true, false} : BankRules{-1, false, false};
        case 1:
            return vertex ? BankRules{127, true, false} : BankRules{27, true, false};
        case 2:
            return {7, true, true};
        case 3:
            return {0, false, true};
        case 4:
            return {7, true, true};
        case 6:
            return vertex ? BankRules{-1, false, false} : BankRules{0, false, true};
        default:
            return {-1, false, false};
    }
}

const char* kindName(AgalProgramKind kind) noexcept {
    return kind == AgalProgramKind::Vertex ? "vertex" : "fragment";
}

// Little-endian; callers read only inside a token whose whole 24 bytes the header check
// guarantees.
std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) noexcept {
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

}  // namespace

// readToken uses this to range-check every register a matrix source covers.
int agalMatrixRows(AgalOpcode opcode) noexcept {
    switch (opcode) {
        case AgalOpcode::M33:
        case AgalOpcode::M34:
            return 3;
        case AgalOpcode::M44:
            return 4;
        default:
            return 0;
    }
}

// Reads one program token by token; every value is checked before it is stored or used.
class AgalProgramReader {
public:
    // The span does not own the bytes, so they must stay alive until read returns. The kind is set
    // first so that error messages can name it.
    AgalProgramReader(std::span<const std::uint8_t> bytes, AgalProgramKind kind) : mBytes(bytes) {
        mProgram.mKind = kind;
    }

    // The header must be checked first: it guarantees the size is at least HEADER_SIZE, so the
    // subtraction cannot wrap, and that the remainder divides into whole tokens. mToken doubles as
    // the token number in error messages.
    AgalProgram read() {
        readHeader();
        const std::size_t tokens = (mBytes.size() - AgalProgram::HEADER_SIZE) / AgalProgram::TOKEN_SIZE;
        mProgram.mInstructions.reserve(tokens);
        for (mToken = 0; mToken < tokens; ++mToken) {
            mProgram.mInstructions.push_back(readToken(AgalProgram::HEADER_SIZE + mToken * AgalProgram::TOKEN_SIZE));
        }
        return std::move(mProgram);
    }

private:
    // The message comes out as, for example, "AGAL validation failed: vertex program: token 3:
    // opcode 26 is not supported".
    [[noreturn]] void fail(const std::string& message) const {
        throw ArgumentError("AGAL validation failed: " + std::string(kindName(mProgram.mKind)) +
                            " program: " + message);
    }

    [[noreturn]] void failToken(const std::string& message) const {
        fail("token " + std::to_string(mToken) + ": " + message);
    }

    // The empty check comes before the length check so an empty buffer gets its own message. The
    // tags and version are checked before the kind byte is trusted.
    void readHeader() const {
        if (mBytes.empty()) fail("the bytecode is empty (did the shader fail to assemble?)");
        if (mBytes.size() < AgalProgram::HEADER_SIZE) fail("the bytecode is shorter than its header");
        if (mBytes[0] != VERSION_TAG || mBytes[5] != KIND_TAG) fail("the header tags are missing");
        if (const std::uint32_t version = readU32(mBytes, 1); version != SUPPORTED_VERSION) {
            fail("version " + std::to_string(version) + " is not supported");
        }
        if (mBytes[6] != static_cast<std::uint8_t>(mProgram.mKind)) {
            // A kind byte of 0 or 1 names the kind the bytecode actually holds; anything larger is
            // reported as unknown.
            fail(mBytes[6] <= 1 ? "the bytecode is a " +
                                      std::string(kindName(static_cast<AgalProgramKind>(mBytes[6]))) + " program"
                                : "unknown program kind " + std::to_string(mBytes[6]));
        }
        if ((mBytes.size() - AgalProgram::HEADER_SIZE) % AgalProgram::TOKEN_SIZE != 0) {
            fail("the length is not a whole number of tokens");
        }
        if ((mBytes.size() - AgalProgram::HEADER_SIZE) / AgalProgram::TOKEN_SIZE > AgalProgram::MAX_TOKENS) {
            fail("more than " + std::to_string(AgalProgram::MAX_TOKENS) + " instructions");
        }
    }

    // Token layout: bytes 0 to 3 the opcode, 4 to 7 the destination, 8 to 15 source1, and 16 to 23
    // either source2 or the sampler. For kil the destination bytes are ignored and destination
    // keeps its defaults. Source1 is read for every opcode.
    AgalInstruction readToken(std::size_t at) {
        const std::uint32_t code = readU32(mBytes, at);
        const OpcodeInfo* info = findOpcode(code);
        if (!info) failToken("opcode " + std::to_string(code) + " is not supported");
        if (info->fragmentOnly && mProgram.mKind != AgalProgramKind::Fragment) {
            failToken("opcode " + std::to_string(code) + " is only allowed in fragment programs");
        }
        AgalInstruction instruction;
        instruction.opcode = info->opcode;
        instruction.hasDestination = info->destination;
        if (info->destination) instruction.destination = readDestination(at + 4);
        instruction.source1 = readSource(at + 8, 1, 1);
        // Matrix sources are checked over all their rows; m44 on vc125 fails because 125 + 3 = 128
        // is above 127.
        if (info->sources == 2) instruction.source2 = readSource(at + 16, 2, std::max(1, agalMatrixRows(info->opcode)));
        if (info->sampler) instruction.sampler = readSampler(at + 16);
        return instruction;
    }

    // Layout: a 16-bit index, the mask byte, then the type byte. The type is checked before the
    // index, so an unwritable bank is reported as such rather than as out of range. The mask must
    // be 1 to 15, with no bits above w.
    AgalDestination readDestination(std::size_t at) {
        AgalDestination destination;
        destination.index = readU16(mBytes, at);
        destination.mask = mBytes[at + 2];
        const std::uint8_t type = mBytes[at + 3];
        const BankRules rules = bankRules(mProgram.mKind, type);
        if (!rules.writable) failToken("register type " + std::to_string(type) + " cannot be a destination");
        if (destination.index > rules.highestIndex)
            failToken("destination index " + std::to_string(destination.index) + " is out of range");
        if (destination.mask == 0 || destination.mask > 0xF)
            failToken("invalid write mask " + std::to_string(destination.mask));
        destination.type = static_cast<AgalRegister>(type);
        noteUse(destination.type, destination.index, 1);
        if (destination.type == AgalRegister::DepthOutput) mProgram.mWritesDepth = true;
        return destination;
    }

    // Layout: a 16-bit index, the offset byte, the swizzle byte, the register type, the index
    // register type, then the 16-bit select word.
    AgalSource readSource(std::size_t at, int operand, int rows) {
        AgalSource source;
        source.index = readU16(mBytes, at);
        source.offset = mBytes[at + 2];
        source.swizzle = mBytes[at + 3];
        const std::uint8_t type = mBytes[at + 4];
        const std::uint8_t indexType = mBytes[at + 5];
        const std::uint16_t select = readU16(mBytes, at + 6);
        const std::string name = "source " + std::to_string(operand);
        const BankRules rules = bankRules(mProgram.mKind, type);
        if (!rules.readable) failToken(name + ": register type " + std::to_string(type) + " cannot be read");
        source.type = static_cast<AgalRegister>(type);
        source.relative = (select & RELATIVE_FLAG) != 0;
        // Relative sources skip the range check on the final register; the translated GLSL clamps
        // the computed index at run time instead.
        if (source.relative) {
            readRelative(source, indexType, select, name);
        } else if (source.index + rows - 1 > rules.highestIndex) {
            failToken(name + ": index " + std::to_string(source.index) + " is out of range");
        } else {
            noteUse(source.type, source.index, rows);
        }
        return source;
    }

    // Only vertex constants may be addressed relatively. The index register must be a readable
    // bank other than varyings, which in vertex programs leaves attributes, constants and
    // temporaries. Any select bit besides the flag and the two component bits fails the check.
    void readRelative(AgalSource& source, std::uint8_t indexType, std::uint16_t select, const std::string& name) {
        if (mProgram.mKind != AgalProgramKind::Vertex || source.type != AgalRegister::Constant) {
            failToken(name + ": relative addressing is only allowed on vertex constants");
        }
        const BankRules indexRules = bankRules(mProgram.mKind, indexType);
        if (!indexRules.readable || indexType == static_cast<std::uint8_t>(AgalRegister::Varying)) {
            failToken(name + ": register type " + std::to_string(indexType) + " cannot be an index register");
        }
        if (source.index > indexRules.highestIndex)
            failToken(name + ": index register " + std::to_string(source.index) + " is out of range");
        if ((select & ~RELATIVE_FLAG) > 3) failToken(name + ": invalid index component");
        source.indexType = static_cast<AgalRegister>(indexType);
        source.indexComponent = static_cast<std::uint8_t>(select & 3);
        noteUse(source.indexType, source.index, 1);
        // A relative read may reach any of the 128 vertex constants, so the whole bank counts as
        // used.
        mProgram.mConstantRegisters = AgalProgram::VERTEX_CONSTANTS;
    }

    // Layout: a 16-bit index, a signed bias byte at byte 2, then a 32-bit flags word at byte 4,
    // read as nibbles at shifts 0, 8, 12, 16, 20, 24 and 28. Only the wrap, mip and filter nibbles
    // are kept. The bias is sign-extended, so byte 0xF8 becomes -8, which the translator writes as
    // "-1.000".
    AgalSampler readSampler(std::size_t at) {
        AgalSampler sampler;
        sampler.index = readU16(mBytes, at);
        sampler.bias = static_cast<std::int8_t>(mBytes[at + 2]);
        const std::uint32_t bits = readU32(mBytes, at + 4);
        auto field = [bits](int shift) { return (bits >> shift) & 0xF; };
        if (sampler.index >= AgalProgram::SAMPLERS)
            failToken("sampler index " + std::to_string(sampler.index) + " is out of range");
        if (field(0) != SAMPLER_REGISTER_TYPE) failToken("the sampler operand is not a texture sampler");
        if (field(8) == 3) failToken("video textures are not supported");
        if (field(8) > 2) failToken("unknown texture type " + std::to_string(field(8)));
        if (field(12) != 0) failToken("only 2d textures are supported");
        if (field(16) > 7) failToken("unknown special sampler flags");
        if (field(20) > 3) failToken("unknown wrap mode " + std::to_string(field(20)));
        if (field(24) > 2) failToken("unknown mipmap mode " + std::to_string(field(24)));
        if (field(28) > 1) failToken("filter " + std::to_string(field(28)) + " is not supported");
        sampler.state.wrap = static_cast<AgalWrap>(field(20));
        sampler.state.mip = static_cast<AgalMip>(field(24));
        sampler.state.filter = static_cast<AgalFilter>(field(28));
        // Each sampler index keeps one state. A later tex on the same index must repeat the same
        // options exactly, or the program is refused.
        auto& slot = mProgram.mSamplers[sampler.index];
        if (slot && *slot != sampler.state)
            failToken("sampler fs" + std::to_string(sampler.index) + " is used with different options");
        slot = sampler.state;
        return sampler;
    }

    // For the 8-register banks the caller's range checks keep i within 0..7, so the & 7 never
    // folds two registers together. Constants record the highest index plus one; m44 reading vc4
    // gives 8. Outputs, depth and samplers are not recorded here.
    void noteUse(AgalRegister type, int index, int count) {
        for (int i = index; i < index + count; ++i) {
            const auto bit = static_cast<std::uint8_t>(1u << (i & 7));
            switch (type) {
                case AgalRegister::Attribute:
                    mProgram.mAttributes |= bit;
                    break;
                case AgalRegister::Varying:
                    mProgram.mVaryings |= bit;
                    break;
                case AgalRegister::Temporary:
                    mProgram.mTemporaries |= bit;
                    break;
                case AgalRegister::Constant:
                    mProgram.mConstantRegisters = std::max(mProgram.mConstantRegisters, i + 1);
                    break;
                default:
                    break;
            }
        }
    }

    std::span<const std::uint8_t> mBytes;
    AgalProgram mProgram;
    std::size_t mToken = 0;
};

// Builds a reader for this single call; the reader is used once and then discarded.
AgalProgram AgalProgram::parse(std::span<const std::uint8_t> bytecode, AgalProgramKind expectedKind) {
    return AgalProgramReader(bytecode, expectedKind).read();
}

}  // namespace platform
