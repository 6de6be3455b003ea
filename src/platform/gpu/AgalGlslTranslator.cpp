/*
 * Turns a checked vertex and fragment AgalProgram pair into GLSL source text. translate first
 * merges the varying masks of both programs, so the two stages declare the same interface.
 * vertexShader and fragmentShader then write declarations and zeroed locals for the registers each
 * program uses, add the body from ShaderWriter, and copy the results to the GL outputs.
 * ShaderWriter writes one assignment per instruction: expression builds the right-hand side, which
 * is then masked to the destination's components. The body refers to locals such as vt0 or ft0 by
 * the names registerName gives, so those locals must be declared before the body is added.
 */
#include "platform/gpu/AgalGlslTranslator.h"

#include <sstream>

namespace platform {

namespace {

// Indexed both by a 2-bit component code and by a write-mask bit number.
constexpr char COMPONENTS[] = "xyzw";
// The x, y and z write-mask bits, without w.
constexpr std::uint8_t XYZ = 0x7;

// Reads four 2-bit codes starting at the lowest bits; the default 0xE4 gives codes 0, 1, 2, 3 and
// so "xyzw", while 0x00 gives "xxxx".
std::string swizzleText(std::uint8_t swizzle) {
    std::string text;
    for (int i = 0; i < 4; ++i) text += COMPONENTS[(swizzle >> (2 * i)) & 3];
    return text;
}

// A count of eighths as a GLSL float literal, written without the locale's decimal separator.
std::string eighths(int count) {
    // Working on the magnitude keeps % and / from giving negative parts. The fraction is one of
    // eight multiples of 125 thousandths, padded to three digits: 3 gives "0.375"; -12 gives 12 /
    // 8 = 1 and 4 * 125 = 500, so "-1.500"; 8 gives "1.000".
    const int magnitude = count < 0 ? -count : count;
    const std::string thousandths = std::to_string(magnitude % 8 * 125);
    return (count < 0 ? "-" : "") + std::to_string(magnitude / 8) + "." + std::string(3 - thousandths.size(), '0') +
           thousandths;
}

// Lists the components whose bit is set, in xyzw order; mask 0b1010 gives "yw".
std::string maskText(std::uint8_t mask) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (mask & (1 << i)) text += COMPONENTS[i];
    }
    return text;
}

// Writes the body of one shader: declarations come from the caller, instructions from here.
class ShaderWriter {
public:
    // Keeps a reference, so the program must outlive the writer.
    explicit ShaderWriter(const AgalProgram& program) : mProgram(program) {}

    // Appends one line per instruction in program order, except writes whose mask ends up empty;
    // mOut keeps growing, so call this once per writer.
    std::string body() {
        for (const AgalInstruction& instruction : mProgram.instructions()) writeInstruction(instruction);
        return mOut.str();
    }

private:
    bool isVertex() const noexcept { return mProgram.kind() == AgalProgramKind::Vertex; }

    // Constants index into the uniform arrays; every other bank is a plain vec4 local or input
    // named by prefix and index. The sampler type has no register name and yields an empty string.
    std::string registerName(AgalRegister type, int index) const {
        switch (type) {
            case AgalRegister::Attribute:
                return "va" + std::to_string(index);
            case AgalRegister::Constant:
                return std::string(isVertex() ? "vc[" : "fc[") + std::to_string(index) + "]";
            case AgalRegister::Temporary:
                return (isVertex() ? "vt" : "ft") + std::to_string(index);
            case AgalRegister::Output:
                return isVertex() ? "op" : "oc";
            case AgalRegister::Varying:
                return "v" + std::to_string(index);
            case AgalRegister::DepthOutput:
                return "fd";
            case AgalRegister::Sampler:
                break;
        }
        return "";
    }

    // Register `row` of a source (row 0 for ordinary operands, the matrix rows for m33/m34/m44).
    std::string sourceRegister(const AgalSource& source, int row) const {
        // A direct operand adds row to its own index, so m44 on vc4 reads vc4 to vc7. A relative
        // operand takes the chosen component of its index register, adds the offset byte and row,
        // and clamps the sum to 0..127 so the access stays inside vc; va0.x = 5.0 with offset 2
        // and row 1 gives vc[8]. The prefix is always vc because the parser allows relative
        // addressing only on vertex constants.
        if (!source.relative) return registerName(source.type, source.index + row);
        const std::string indexRegister = registerName(source.indexType, source.index);
        return "vc[clamp(int(" + indexRegister + "." + COMPONENTS[source.indexComponent] + ") + " +
               std::to_string(source.offset + row) + ", 0, " + std::to_string(AgalProgram::VERTEX_CONSTANTS - 1) + ")]";
    }

    std::string source(const AgalSource& operand, int row = 0) const {
        // The parentheses keep the swizzle bound to its operand when the operand is negated or
        // combined, as in "-(vt0.xxxx)".
        return "(" + sourceRegister(operand, row) + "." + swizzleText(operand.swizzle) + ")";
    }

    // Each of the first `rows` output components is a dot product of source1 with one consecutive
    // register of source2; the rest are 0.0. With threeComponents both vectors are cut to xyz
    // (m33). m34 uses full vec4 dot products over three rows. writtenMask drops w for m33 and m34,
    // so their 0.0 never reaches the destination.
    std::string matrixProduct(const AgalInstruction& in, int rows, bool threeComponents) const {
        const std::string vector = threeComponents ? source(in.source1) + ".xyz" : source(in.source1);
        std::string text = "vec4(";
        for (int row = 0; row < 4; ++row) {
            if (row > 0) text += ", ";
            if (row >= rows) {
                text += "0.0";
                continue;
            }
            const std::string matrixRow = threeComponents ? source(in.source2, row) + ".xyz" : source(in.source2, row);
            text += "dot(" + vector + ", " + matrixRow + ")";
        }
        return text + ")";
    }

    // The first two components of source1 are the coordinates. A nonzero bias, stored in eighths,
    // becomes texture's third argument; bias 4 adds ", 0.500". A zero bias gives the two-argument
    // form.
    std::string textureLookup(const AgalInstruction& in) const {
        std::string call =
            "texture(" + AgalGlslTranslator::samplerName(in.sampler.index) + ", " + source(in.source1) + ".xy";
        if (in.sampler.bias != 0) call += ", " + eighths(in.sampler.bias);
        return call + ")";
    }

    // Builds the right-hand side as a vec4 expression, which the caller swizzles by the write
    // mask. GLSL comparison functions return bvec4, so compare wraps them in vec4 to get 1.0 or
    // 0.0 per component. Dot products are widened with vec4(scalar), so every component holds the
    // result. Kil gives no value here because writeInstruction handles it before calling this.
    std::string expression(const AgalInstruction& in) const {
        const auto a = [&] { return source(in.source1); };
        const auto b = [&] { return source(in.source2); };
        const auto call = [&](const char* function) { return std::string(function) + "(" + a() + ")"; };
        const auto call2 = [&](const char* function) { return std::string(function) + "(" + a() + ", " + b() + ")"; };
        const auto compare = [&](const char* function) { return "vec4(" + call2(function) + ")"; };
        switch (in.opcode) {
            case AgalOpcode::Mov:
                return a();
            case AgalOpcode::Add:
                return a() + " + " + b();
            case AgalOpcode::Sub:
                return a() + " - " + b();
            case AgalOpcode::Mul:
                return a() + " * " + b();
            case AgalOpcode::Div:
                return a() + " / " + b();
            case AgalOpcode::Rcp:
                // The scalar 1.0 divides each component of the vec4 operand.
                return "1.0 / " + a();
            case AgalOpcode::Min:
                return call2("min");
            case AgalOpcode::Max:
                return call2("max");
            case AgalOpcode::Frc:
                return call("fract");
            case AgalOpcode::Sqt:
                return call("sqrt");
            case AgalOpcode::Rsq:
                return call("inversesqrt");
            case AgalOpcode::Pow:
                return call2("pow");
            case AgalOpcode::Log:
                return call("log2");
            case AgalOpcode::Exp:
                return call("exp2");
            case AgalOpcode::Nrm:
                return "vec4(normalize(" + a() + ".xyz), 0.0)";
            case AgalOpcode::Sin:
                return call("sin");
            case AgalOpcode::Cos:
                return call("cos");
            case AgalOpcode::Crs:
                return "vec4(cross(" + a() + ".xyz, " + b() + ".xyz), 0.0)";
            case AgalOpcode::Dp3:
                return "vec4(dot(" + a() + ".xyz, " + b() + ".xyz))";
            case AgalOpcode::Dp4:
                return "vec4(dot(" + a() + ", " + b() + "))";
            case AgalOpcode::Abs:
                return call("abs");
            case AgalOpcode::Neg:
                return "-" + a();
            case AgalOpcode::Sat:
                return "clamp(" + a() + ", 0.0, 1.0)";
            case AgalOpcode::M33:
                return matrixProduct(in, 3, true);
            case AgalOpcode::M44:
                return matrixProduct(in, 4, false);
            case AgalOpcode::M34:
                return matrixProduct(in, 3, false);
            case AgalOpcode::Tex:
                return textureLookup(in);
            case AgalOpcode::Sge:
                return compare("greaterThanEqual");
            case AgalOpcode::Slt:
                return compare("lessThan");
            case AgalOpcode::Sgn:
                return call("sign");
            case AgalOpcode::Seq:
                return compare("equal");
            case AgalOpcode::Sne:
                return compare("notEqual");
            case AgalOpcode::Kil:
                break;
        }
        return "";
    }

    // Instructions whose result has three components leave the destination's w alone.
    static std::uint8_t writtenMask(const AgalInstruction& in) noexcept {
        switch (in.opcode) {
            case AgalOpcode::Nrm:
            case AgalOpcode::Crs:
            case AgalOpcode::M33:
            case AgalOpcode::M34:
                return in.destination.mask & XYZ;
            default:
                return in.destination.mask;
        }
    }

    // Kil discards the fragment when the first swizzled component of source1 is negative, and it
    // writes nothing. Any other instruction assigns only its masked components and swizzles the
    // expression the same way; mask 0b0101 on ft1 gives "ft1.xz = (expr).xz;". When writtenMask
    // leaves no bits (only w on nrm, crs, m33 or m34), no line is written.
    void writeInstruction(const AgalInstruction& in) {
        if (in.opcode == AgalOpcode::Kil) {
            mOut << "    if (" << source(in.source1) << ".x < 0.0) discard;\n";
            return;
        }
        const std::uint8_t mask = writtenMask(in);
        if (mask == 0) return;
        const std::string components = maskText(mask);
        mOut << "    " << registerName(in.destination.type, in.destination.index) << "." << components << " = ("
             << expression(in) << ")." << components << ";\n";
    }

    const AgalProgram& mProgram;
    std::ostringstream mOut;
};

// Declares one zeroed vec4 per set bit of used; used 0b101 with prefix "vt" gives vt0 and vt2. The
// zeroing gives reads of registers nothing has written a defined value.
void declareLocals(std::ostringstream& out, std::uint8_t used, const char* prefix) {
    for (int i = 0; i < 8; ++i) {
        if (used & (1 << i)) out << "    vec4 " << prefix << i << " = vec4(0.0);\n";
    }
}

// Declares attribute inputs at their register numbers and one output for each varying in the
// merged mask, including ones this program never writes, so each input the fragment stage declares
// has a matching output. The full 128-register constant array is declared whatever
// constantRegistersUsed says. Varyings are computed in the locals v<i> and copied to qm_v<i> after
// the body.
std::string vertexShader(const AgalProgram& program, std::uint8_t varyings) {
    std::ostringstream out;
    out << "#version 330 core\n";
    for (int i = 0; i < AgalProgram::ATTRIBUTES; ++i) {
        if (program.attributesUsed() & (1 << i)) out << "layout(location = " << i << ") in vec4 va" << i << ";\n";
    }
    out << "uniform vec4 " << AgalGlslTranslator::VERTEX_CONSTANTS << "[" << AgalProgram::VERTEX_CONSTANTS << "];\n";
    out << "uniform float " << AgalGlslTranslator::Y_FLIP << ";\n";
    for (int i = 0; i < AgalProgram::VARYINGS; ++i) {
        if (varyings & (1 << i)) out << "out vec4 qm_v" << i << ";\n";
    }
    out << "void main() {\n";
    declareLocals(out, program.temporariesUsed(), "vt");
    declareLocals(out, varyings, "v");
    out << "    vec4 op = vec4(0.0);\n";
    out << ShaderWriter(program).body();
    for (int i = 0; i < AgalProgram::VARYINGS; ++i) {
        if (varyings & (1 << i)) out << "    qm_v" << i << " = v" << i << ";\n";
    }
    // y is multiplied by the flip uniform, and z becomes 2z - w, so z = 0 gives -w and z = w stays
    // w.
    out << "    gl_Position = vec4(op.x, op.y * " << AgalGlslTranslator::Y_FLIP << ", 2.0 * op.z - op.w, op.w);\n";
    out << "}\n";
    return out.str();
}

// Varying inputs are copied into writable locals v<i> because instructions address varyings as
// registers. Only the samplers this program uses get a uniform. The fd local and the gl_FragDepth
// write appear only when the program writes depth, and that depth is clamped to 0..1.
std::string fragmentShader(const AgalProgram& program, std::uint8_t varyings) {
    std::ostringstream out;
    out << "#version 330 core\n";
    for (int i = 0; i < AgalProgram::VARYINGS; ++i) {
        if (varyings & (1 << i)) out << "in vec4 qm_v" << i << ";\n";
    }
    out << "uniform vec4 " << AgalGlslTranslator::FRAGMENT_CONSTANTS << "[" << AgalProgram::FRAGMENT_CONSTANTS
        << "];\n";
    for (int i = 0; i < AgalProgram::SAMPLERS; ++i) {
        if (program.samplers()[static_cast<std::size_t>(i)])
            out << "uniform sampler2D " << AgalGlslTranslator::samplerName(i) << ";\n";
    }
    out << "layout(location = 0) out vec4 qm_color;\n";
    out << "void main() {\n";
    for (int i = 0; i < AgalProgram::VARYINGS; ++i) {
        if (varyings & (1 << i)) out << "    vec4 v" << i << " = qm_v" << i << ";\n";
    }
    declareLocals(out, program.temporariesUsed(), "ft");
    out << "    vec4 oc = vec4(0.0);\n";
    if (program.writesDepth()) out << "    vec4 fd = vec4(0.0);\n";
    out << ShaderWriter(program).body();
    out << "    qm_color = oc;\n";
    if (program.writesDepth()) out << "    gl_FragDepth = clamp(fd.x, 0.0, 1.0);\n";
    out << "}\n";
    return out.str();
}

}  // namespace

GlslProgramSource AgalGlslTranslator::translate(const AgalProgram& vertex, const AgalProgram& fragment) {
    // A varying used by either stage is declared in both, so the interfaces of the two stages
    // match.
    const std::uint8_t varyings = vertex.varyingsUsed() | fragment.varyingsUsed();
    return {vertexShader(vertex, varyings), fragmentShader(fragment, varyings)};
}

// Declarations and texture calls both use this, so each uniform name matches its uses; index 2
// gives "fs2".
std::string AgalGlslTranslator::samplerName(int index) {
    return "fs" + std::to_string(index);
}

}  // namespace platform
