/*
 * Encodes shader bytecode for the GPU tests. Register helpers produce type/index pairs, mask and
 * swizzle turn component letters into bit fields, and Dst, Src and Sampler hold operand fields. A
 * Writer is started by vertex() or fragment(). It writes a header, then appends one 24-byte token
 * per op, kil or tex call, in call order, and bytes() returns the result. Multi-byte fields are
 * written least significant byte first.
 */
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gpu/AgalProgram.h"

// Writes shader bytecode token by token, so the GPU tests do not depend on the engine's assembler.
namespace agal {

using platform::AgalOpcode;

struct Reg {
    std::uint8_t type;
    std::uint16_t index;
};

// vc and fc, vt and ft, and op and oc share type codes, so each pair encodes to identical bytes.
inline Reg va(int i) {
    return {0, static_cast<std::uint16_t>(i)};
}
inline Reg vc(int i) {
    return {1, static_cast<std::uint16_t>(i)};
}
inline Reg vt(int i) {
    return {2, static_cast<std::uint16_t>(i)};
}
inline Reg op() {
    return {3, 0};
}
inline Reg v(int i) {
    return {4, static_cast<std::uint16_t>(i)};
}
inline Reg fc(int i) {
    return {1, static_cast<std::uint16_t>(i)};
}
inline Reg ft(int i) {
    return {2, static_cast<std::uint16_t>(i)};
}
inline Reg oc() {
    return {3, 0};
}
inline Reg fd() {
    return {6, 0};
}

// "xz" -> write mask 5.
inline std::uint8_t mask(std::string_view components) {
    std::uint8_t bits = 0;
    for (char c : components) bits |= static_cast<std::uint8_t>(1 << (c == 'w' ? 3 : c - 'x'));
    return bits;
}

// "xy" -> 0x54 (the last component repeats).
inline std::uint8_t swizzle(std::string_view components) {
    std::uint8_t bits = 0;
    // Two bits per slot, with slot i at bit 2i, and the last letter is reused for missing slots:
    // "xy" reads as x y y y, giving 0 | 1<<2 | 1<<4 | 1<<6 = 0x54.
    for (int i = 0; i < 4; ++i) {
        const char c = components[static_cast<std::size_t>(i) < components.size() ? static_cast<std::size_t>(i)
                                                                                  : components.size() - 1];
        bits |= static_cast<std::uint8_t>((c == 'w' ? 3 : c - 'x') << (2 * i));
    }
    return bits;
}

struct Dst {
    Dst(Reg r, std::uint8_t m = 0xF) : reg(r), writeMask(m) {}
    Reg reg;
    std::uint8_t writeMask;
};

struct Src {
    // 0xE4 equals swizzle("xyzw"), 0 | 1<<2 | 2<<4 | 3<<6, so each component reads itself; Dst's
    // default 0xF likewise sets all four write-mask bits.
    Src(Reg r, std::uint8_t s = 0xE4) : reg(r), swz(s) {}
    Reg reg;
    std::uint8_t swz;
    bool relative = false;
    std::uint8_t indexType = 0;
    std::uint8_t component = 0;
    std::uint8_t offset = 0;
};

// vc[index.component + offset]
inline Src relative(Reg indexRegister, int component, int offset, std::uint8_t swz = 0xE4) {
    // The index register becomes reg, so its index fills the register field; source() then writes
    // type 1 for the register read and this register's type as indexType. Component and offset are
    // cut to one byte each.
    Src source(indexRegister, swz);
    source.relative = true;
    source.indexType = indexRegister.type;
    source.component = static_cast<std::uint8_t>(component);
    source.offset = static_cast<std::uint8_t>(offset);
    return source;
}

enum class Wrap : std::uint32_t { Clamp = 0, Repeat = 1, ClampURepeatV = 2, RepeatUClampV = 3 };
enum class Mip : std::uint32_t { None = 0, Nearest = 1, Linear = 2 };
enum class Filter : std::uint32_t { Nearest = 0, Linear = 1 };
enum class TexType : std::uint32_t { Rgba = 0, Dxt1 = 1, Dxt5 = 2 };

struct Sampler {
    std::uint16_t index = 0;
    Wrap wrap = Wrap::Clamp;
    Mip mip = Mip::None;
    Filter filter = Filter::Nearest;
    TexType type = TexType::Rgba;
    std::int8_t bias = 0;  // eighths
    // Overrides the computed bits when not 0 (for malformed samplers).
    std::uint32_t rawBits = 0;

    // A nonzero rawBits wins. Otherwise type goes to bit 8, wrap to bit 20, mip to bit 24 and
    // filter to bit 28, above a constant 5, so Repeat with Linear gives 5 | 1<<20 | 1<<28 =
    // 0x10100005. Index and bias are not in this word.
    std::uint32_t bits() const {
        if (rawBits != 0) return rawBits;
        return 5u | static_cast<std::uint32_t>(type) << 8 | static_cast<std::uint32_t>(wrap) << 20 |
               static_cast<std::uint32_t>(mip) << 24 | static_cast<std::uint32_t>(filter) << 28;
    }
};

class Writer {
public:
    // Seven header bytes: 0xA0, the version as four bytes, 0xA1, then 1 for a fragment program or
    // 0 for a vertex program.
    explicit Writer(bool fragment, std::uint32_t version = 1) {
        mBytes = {0xA0};
        u32(version);
        mBytes.push_back(0xA1);
        mBytes.push_back(fragment ? 1 : 0);
    }

    // The opcode takes 4 bytes, the destination 4 and each source 8. The default second source
    // (type 0, index 0, swizzle 0) encodes as eight zero bytes.
    Writer& op(AgalOpcode code, Dst destination, Src a, Src b = Src({0, 0}, 0)) {
        u32(static_cast<std::uint32_t>(code));
        dest(destination);
        source(a);
        source(b);
        return *this;
    }

    // A zero destination word and a zeroed second source keep the token at 24 bytes.
    Writer& kil(Src a) {
        u32(static_cast<std::uint32_t>(AgalOpcode::Kil));
        u32(0);
        source(a);
        u32(0);
        u32(0);
        return *this;
    }

    // The sampler fills the second source slot: its index as two bytes, the signed bias byte, a
    // zero byte, then bits().
    Writer& tex(Dst destination, Src coordinates, Sampler sampler) {
        u32(static_cast<std::uint32_t>(AgalOpcode::Tex));
        dest(destination);
        source(coordinates);
        u16(sampler.index);
        mBytes.push_back(static_cast<std::uint8_t>(sampler.bias));
        mBytes.push_back(0);
        u32(sampler.bits());
        return *this;
    }

    // Any 24 bytes, for malformed tokens.
    Writer& raw(std::vector<std::uint8_t> token) {
        // The bytes are appended as given, so a token of any other length shifts every later
        // token.
        mBytes.insert(mBytes.end(), token.begin(), token.end());
        return *this;
    }

    const std::vector<std::uint8_t>& bytes() const { return mBytes; }

private:
    void u16(std::uint16_t value) {
        mBytes.push_back(static_cast<std::uint8_t>(value));
        mBytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        u16(static_cast<std::uint16_t>(value));
        u16(static_cast<std::uint16_t>(value >> 16));
    }
    void dest(const Dst& d) {
        u16(d.reg.index);
        mBytes.push_back(d.writeMask);
        mBytes.push_back(d.reg.type);
    }
    void source(const Src& s) {
        u16(s.reg.index);
        // Plain sources write index, 0, swizzle, type, then four zero bytes. Relative ones instead
        // carry the offset, the index register's type and 0x8000 | component, so bit 15 of the
        // last field is set only for relative sources.
        mBytes.push_back(s.relative ? s.offset : 0);
        mBytes.push_back(s.swz);
        mBytes.push_back(s.relative ? 1 : s.reg.type);  // a relative source reads vertex constants
        mBytes.push_back(s.relative ? s.indexType : 0);
        u16(s.relative ? static_cast<std::uint16_t>(0x8000 | s.component) : 0);
    }

    std::vector<std::uint8_t> mBytes;
};

inline Writer vertex() {
    return Writer(false);
}
inline Writer fragment() {
    return Writer(true);
}

}  // namespace agal
