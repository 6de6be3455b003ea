#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/agal/OpCode.h"
#include "engine/agal/Register.h"
#include "engine/agal/Sampler.h"

namespace platform {
class Context3D;
class Program3D;
}  // namespace platform

namespace vovuvuzo {

// Assembles the text of one shader program (vertex or fragment) into shader bytecode: a 7-byte
// header followed by one 24-byte token per instruction, all values little-endian.
//
// Failures are never thrown: `assemble` returns an empty buffer, `error()` holds the message with
// the line it happened on, and the message goes to the trace output. Lines that hold no known
// instruction are skipped with a warning trace.
//
// The three tables are shared by every assembler; REGMAP holds the register ranges of the most
// recent assembly (they depend on the version and on the ignore-limits switch). Main thread only.
class AgalAssembler {
public:
    using Bytes = std::vector<std::uint8_t>;
    using OpCodeMap = std::map<std::string, const OpCode*, std::less<>>;
    using RegisterMap = std::map<std::string, const Register*, std::less<>>;
    using SamplerMap = std::map<std::string, const Sampler*, std::less<>>;

    static constexpr std::uint32_t MAX_NESTING = 4;
    static constexpr std::uint32_t MAX_OPCODES = 2048;

    static constexpr std::string_view FRAGMENT = "fragment";
    static constexpr std::string_view VERTEX = "vertex";

    static constexpr std::uint32_t SAMPLER_TYPE_SHIFT = 8;
    static constexpr std::uint32_t SAMPLER_DIM_SHIFT = 12;
    static constexpr std::uint32_t SAMPLER_SPECIAL_SHIFT = 16;
    static constexpr std::uint32_t SAMPLER_REPEAT_SHIFT = 20;
    static constexpr std::uint32_t SAMPLER_MIPMAP_SHIFT = 24;
    static constexpr std::uint32_t SAMPLER_FILTER_SHIFT = 28;

    static constexpr std::uint32_t REG_WRITE = 1;
    static constexpr std::uint32_t REG_READ = 2;
    static constexpr std::uint32_t REG_FRAG = 32;
    static constexpr std::uint32_t REG_VERT = 64;

    static constexpr std::uint32_t OP_SCALAR = 1;
    static constexpr std::uint32_t OP_SPECIAL_TEX = 8;
    static constexpr std::uint32_t OP_SPECIAL_MATRIX = 16;
    static constexpr std::uint32_t OP_FRAG_ONLY = 32;
    static constexpr std::uint32_t OP_VERT_ONLY = 64;
    static constexpr std::uint32_t OP_NO_DEST = 128;
    static constexpr std::uint32_t OP_VERSION2 = 256;
    static constexpr std::uint32_t OP_INCNEST = 512;
    static constexpr std::uint32_t OP_DECNEST = 1024;

    // Mnemonics. TED names an instruction the assembler does not know.
    static constexpr std::string_view MOV = "mov";
    static constexpr std::string_view ADD = "add";
    static constexpr std::string_view SUB = "sub";
    static constexpr std::string_view MUL = "mul";
    static constexpr std::string_view DIV = "div";
    static constexpr std::string_view RCP = "rcp";
    static constexpr std::string_view MIN = "min";
    static constexpr std::string_view MAX = "max";
    static constexpr std::string_view FRC = "frc";
    static constexpr std::string_view SQT = "sqt";
    static constexpr std::string_view RSQ = "rsq";
    static constexpr std::string_view POW = "pow";
    static constexpr std::string_view LOG = "log";
    static constexpr std::string_view EXP = "exp";
    static constexpr std::string_view NRM = "nrm";
    static constexpr std::string_view SIN = "sin";
    static constexpr std::string_view COS = "cos";
    static constexpr std::string_view CRS = "crs";
    static constexpr std::string_view DP3 = "dp3";
    static constexpr std::string_view DP4 = "dp4";
    static constexpr std::string_view ABS = "abs";
    static constexpr std::string_view NEG = "neg";
    static constexpr std::string_view SAT = "sat";
    static constexpr std::string_view M33 = "m33";
    static constexpr std::string_view M44 = "m44";
    static constexpr std::string_view M34 = "m34";
    static constexpr std::string_view DDX = "ddx";
    static constexpr std::string_view DDY = "ddy";
    static constexpr std::string_view IFE = "ife";
    static constexpr std::string_view INE = "ine";
    static constexpr std::string_view IFG = "ifg";
    static constexpr std::string_view IFL = "ifl";
    static constexpr std::string_view ELS = "els";
    static constexpr std::string_view EIF = "eif";
    static constexpr std::string_view TED = "ted";
    static constexpr std::string_view KIL = "kil";
    static constexpr std::string_view TEX = "tex";
    static constexpr std::string_view SGE = "sge";
    static constexpr std::string_view SLT = "slt";
    static constexpr std::string_view SGN = "sgn";
    static constexpr std::string_view SEQ = "seq";
    static constexpr std::string_view SNE = "sne";

    // Register banks.
    static constexpr std::string_view VA = "va";
    static constexpr std::string_view VC = "vc";
    static constexpr std::string_view VT = "vt";
    static constexpr std::string_view VO = "vo";
    static constexpr std::string_view VI = "vi";
    static constexpr std::string_view FC = "fc";
    static constexpr std::string_view FT = "ft";
    static constexpr std::string_view FS = "fs";
    static constexpr std::string_view FO = "fo";
    static constexpr std::string_view FD = "fd";

    // Sampler option words.
    static constexpr std::string_view D2 = "2d";
    static constexpr std::string_view D3 = "3d";
    static constexpr std::string_view CUBE = "cube";
    static constexpr std::string_view MIPNEAREST = "mipnearest";
    static constexpr std::string_view MIPLINEAR = "miplinear";
    static constexpr std::string_view MIPNONE = "mipnone";
    static constexpr std::string_view NOMIP = "nomip";
    static constexpr std::string_view NEAREST = "nearest";
    static constexpr std::string_view LINEAR = "linear";
    static constexpr std::string_view ANISOTROPIC2X = "anisotropic2x";
    static constexpr std::string_view ANISOTROPIC4X = "anisotropic4x";
    static constexpr std::string_view ANISOTROPIC8X = "anisotropic8x";
    static constexpr std::string_view ANISOTROPIC16X = "anisotropic16x";
    static constexpr std::string_view CENTROID = "centroid";
    static constexpr std::string_view SINGLE = "single";
    static constexpr std::string_view IGNORESAMPLER = "ignoresampler";
    static constexpr std::string_view REPEAT = "repeat";
    static constexpr std::string_view WRAP = "wrap";
    static constexpr std::string_view CLAMP = "clamp";
    static constexpr std::string_view REPEAT_U_CLAMP_V = "repeat_u_clamp_v";
    static constexpr std::string_view CLAMP_U_REPEAT_V = "clamp_u_repeat_v";
    static constexpr std::string_view RGBA = "rgba";
    static constexpr std::string_view DXT1 = "dxt1";
    static constexpr std::string_view DXT5 = "dxt5";
    static constexpr std::string_view VIDEO = "video";

    explicit AgalAssembler(bool debugging = false);

    // The error of the last assembly; empty when it succeeded.
    const std::string& error() const noexcept { return mError; }
    // The bytecode of the last assembly (empty after a failure).
    const Bytes& agalcode() const noexcept { return mAgalcode; }

    // Assembles `source` as a "vertex" or "fragment" program. Returns a new buffer each call
    // (also kept as agalcode()); it is empty when the assembly failed.
    Bytes assemble(std::string_view mode, std::string_view source, std::uint32_t version = 1, bool ignoreLimits = false);

    // Assembles both programs with `version` and limits enforced and uploads them into a new
    // program of the context (which throws when either assembly failed).
    std::shared_ptr<platform::Program3D> assemble2(platform::Context3D& context, std::uint32_t version,
                                                   std::string_view vertexSource, std::string_view fragmentSource);

    static const OpCodeMap& OPMAP();
    static const RegisterMap& REGMAP();
    static const SamplerMap& SAMPLEMAP();

    // Traces the table rows found and the generated bytecode.
    bool debugEnabled = false;
    // Traces every emitted field and the assembly time.
    bool verbose = false;

private:
    static void init();
    static void initregmap(std::uint32_t version, bool ignoreLimits);

    Bytes mAgalcode;
    std::string mError;
};

}  // namespace vovuvuzo
