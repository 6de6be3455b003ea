/*
 * Assembles shader assembly text into bytecode. assemble writes a seven-byte header; run then
 * splits the source into lines, and assembleLine turns each recognised instruction into a 32-bit
 * opcode followed by 20 bytes of operands, zero-padded. The opcode and sampler maps are built once
 * from the constant rows on first use. The register map is rebuilt by initregmap whenever the
 * version or the limit setting changes, and it must exist before any line is read. Each assemble
 * call makes its own Assembly, which holds the bytes, the first error and the option list. On
 * failure the error gets the line appended and is traced, and the bytes are emptied.
 */
#include "engine/agal/AgalAssembler.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>

#include "platform/app/Trace.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/Program3D.h"
#include "platform/util/NumberConversion.h"

namespace vovuvuzo {

namespace {

// ---- tables -------------------------------------------------------------------------------------

using A = AgalAssembler;

// One instruction: its mnemonic, the exact operand count a line must give, the code written for
// it, and the OP_ flags read by checkOpcode and assembleOperand.
struct OpCodeRow {
    std::string_view name;
    std::uint32_t numRegister;
    std::uint32_t emitCode;
    std::uint32_t flags;
};

// Flags shared by IFE, INE, IFG and IFL. ELS adds OP_DECNEST to them, and EIF uses the same set
// with OP_DECNEST in place of OP_INCNEST.
constexpr std::uint32_t kBranchFlags = A::OP_NO_DEST | A::OP_VERSION2 | A::OP_INCNEST | A::OP_SCALAR;

// Each row becomes an OpCode keyed by name in tables(). numRegister counts the destination too: 2
// for MOV (destination and one source), 0 for ELS and EIF.
constexpr std::array<OpCodeRow, 41> kOpCodeRows{{
    {A::MOV, 2, 0x00, 0},
    {A::ADD, 3, 0x01, 0},
    {A::SUB, 3, 0x02, 0},
    {A::MUL, 3, 0x03, 0},
    {A::DIV, 3, 0x04, 0},
    {A::RCP, 2, 0x05, 0},
    {A::MIN, 3, 0x06, 0},
    {A::MAX, 3, 0x07, 0},
    {A::FRC, 2, 0x08, 0},
    {A::SQT, 2, 0x09, 0},
    {A::RSQ, 2, 0x0A, 0},
    {A::POW, 3, 0x0B, 0},
    {A::LOG, 2, 0x0C, 0},
    {A::EXP, 2, 0x0D, 0},
    {A::NRM, 2, 0x0E, 0},
    {A::SIN, 2, 0x0F, 0},
    {A::COS, 2, 0x10, 0},
    {A::CRS, 3, 0x11, 0},
    {A::DP3, 3, 0x12, 0},
    {A::DP4, 3, 0x13, 0},
    {A::ABS, 2, 0x14, 0},
    {A::NEG, 2, 0x15, 0},
    {A::SAT, 2, 0x16, 0},
    {A::M33, 3, 0x17, A::OP_SPECIAL_MATRIX},
    {A::M44, 3, 0x18, A::OP_SPECIAL_MATRIX},
    {A::M34, 3, 0x19, A::OP_SPECIAL_MATRIX},
    {A::DDX, 2, 0x1A, A::OP_VERSION2 | A::OP_FRAG_ONLY},
    {A::DDY, 2, 0x1B, A::OP_VERSION2 | A::OP_FRAG_ONLY},
    {A::IFE, 2, 0x1C, kBranchFlags},
    {A::INE, 2, 0x1D, kBranchFlags},
    {A::IFG, 2, 0x1E, kBranchFlags},
    {A::IFL, 2, 0x1F, kBranchFlags},
    {A::ELS, 0, 0x20, kBranchFlags | A::OP_DECNEST},
    {A::EIF, 0, 0x21, A::OP_NO_DEST | A::OP_VERSION2 | A::OP_DECNEST | A::OP_SCALAR},
    {A::KIL, 1, 0x27, A::OP_NO_DEST | A::OP_FRAG_ONLY},
    {A::TEX, 3, 0x28, A::OP_FRAG_ONLY | A::OP_SPECIAL_TEX},
    {A::SGE, 3, 0x29, 0},
    {A::SLT, 3, 0x2A, 0},
    {A::SGN, 2, 0x2B, 0},
    {A::SEQ, 3, 0x2C, 0},
    {A::SNE, 3, 0x2D, 0},
}};

// One sampler option word: the bit position of the field it sets (one of the SAMPLER_*_SHIFT
// values) and the value writeSampler puts there.
struct SamplerRow {
    std::string_view name;
    std::uint32_t shift;
    std::uint32_t value;
};

// Several words can share a value: REPEAT and WRAP both give 1 at SAMPLER_REPEAT_SHIFT, and
// MIPNONE and NOMIP both give 0 at SAMPLER_MIPMAP_SHIFT.
constexpr std::array<SamplerRow, 25> kSamplerRows{{
    {A::RGBA, A::SAMPLER_TYPE_SHIFT, 0},
    {A::DXT1, A::SAMPLER_TYPE_SHIFT, 1},
    {A::DXT5, A::SAMPLER_TYPE_SHIFT, 2},
    {A::VIDEO, A::SAMPLER_TYPE_SHIFT, 3},
    {A::D2, A::SAMPLER_DIM_SHIFT, 0},
    {A::D3, A::SAMPLER_DIM_SHIFT, 2},
    {A::CUBE, A::SAMPLER_DIM_SHIFT, 1},
    {A::MIPNEAREST, A::SAMPLER_MIPMAP_SHIFT, 1},
    {A::MIPLINEAR, A::SAMPLER_MIPMAP_SHIFT, 2},
    {A::MIPNONE, A::SAMPLER_MIPMAP_SHIFT, 0},
    {A::NOMIP, A::SAMPLER_MIPMAP_SHIFT, 0},
    {A::NEAREST, A::SAMPLER_FILTER_SHIFT, 0},
    {A::LINEAR, A::SAMPLER_FILTER_SHIFT, 1},
    {A::ANISOTROPIC2X, A::SAMPLER_FILTER_SHIFT, 2},
    {A::ANISOTROPIC4X, A::SAMPLER_FILTER_SHIFT, 3},
    {A::ANISOTROPIC8X, A::SAMPLER_FILTER_SHIFT, 4},
    {A::ANISOTROPIC16X, A::SAMPLER_FILTER_SHIFT, 5},
    {A::CENTROID, A::SAMPLER_SPECIAL_SHIFT, 1},
    {A::SINGLE, A::SAMPLER_SPECIAL_SHIFT, 2},
    {A::IGNORESAMPLER, A::SAMPLER_SPECIAL_SHIFT, 4},
    {A::REPEAT, A::SAMPLER_REPEAT_SHIFT, 1},
    {A::WRAP, A::SAMPLER_REPEAT_SHIFT, 1},
    {A::CLAMP, A::SAMPLER_REPEAT_SHIFT, 0},
    {A::CLAMP_U_REPEAT_V, A::SAMPLER_REPEAT_SHIFT, 2},
    {A::REPEAT_U_CLAMP_V, A::SAMPLER_REPEAT_SHIFT, 3},
}};

// Register ranges per version: version 1, version 2, every other version.
struct BankRow {
    std::string_view name;
    std::string_view longName;
    std::uint32_t emitCode;
    // The highest index accepted in each version column; assembleOperand fails any index above it.
    // FD's 0xFFFFFFFF lets every index pass in version 1, while 0 allows only index 0.
    std::array<std::uint32_t, 3> ranges;
    std::uint32_t flags;
};

// The row order matters, because kAliases refers to rows by position: index 3 is VO, 4 VI, 8 FO
// and 9 FD.
constexpr std::array<BankRow, 10> kBankRows{{
    {A::VA, "vertex attribute", 0, {7, 7, 15}, A::REG_VERT | A::REG_READ},
    {A::VC, "vertex constant", 1, {127, 249, 249}, A::REG_VERT | A::REG_READ},
    {A::VT, "vertex temporary", 2, {7, 25, 25}, A::REG_VERT | A::REG_WRITE | A::REG_READ},
    {A::VO, "vertex output", 3, {0, 0, 0}, A::REG_VERT | A::REG_WRITE},
    {A::VI, "varying", 4, {7, 9, 9}, A::REG_VERT | A::REG_FRAG | A::REG_READ | A::REG_WRITE},
    {A::FC, "fragment constant", 1, {27, 63, 199}, A::REG_FRAG | A::REG_READ},
    {A::FT, "fragment temporary", 2, {7, 25, 25}, A::REG_FRAG | A::REG_WRITE | A::REG_READ},
    {A::FS, "texture sampler", 5, {7, 7, 7}, A::REG_FRAG | A::REG_READ},
    {A::FO, "fragment output", 3, {0, 3, 3}, A::REG_FRAG | A::REG_WRITE},
    {A::FD, "fragment depth output", 6, {0xFFFFFFFF, 0, 0}, A::REG_FRAG | A::REG_WRITE},
}};

// A further name for a bank; it maps to the same Register record as the bank's own name.
struct Alias {
    std::string_view name;
    std::size_t bank;  // index into kBankRows
};

// op names VO; i, v and fi name VI; oc names FO; od names FD.
constexpr std::array<Alias, 6> kAliases{{{"op", 3}, {"i", 4}, {"v", 4}, {"oc", 8}, {"od", 9}, {"fi", 4}}};

// The highest index every bank accepts when assemble is called with ignoreLimits.
constexpr std::uint32_t kIgnoredLimitRange = 1024;

// The tables shared by every assembler and every call. The maps hold pointers into the row
// vectors, so those vectors must not reallocate once a pointer has been taken.
struct Tables {
    std::vector<OpCode> opcodeRows;
    A::OpCodeMap opcodes;
    std::vector<Sampler> samplerRows;
    A::SamplerMap samplers;
    // One record per bank, replaced in place whenever the ranges change, so that the bank's
    // aliases keep pointing at the same record as its own name.
    std::vector<Register> bankRows;
    A::RegisterMap registers;
    // The (version, ignoreLimits) pair the bank ranges were last built for; it is empty until the
    // first initregmap.
    std::optional<std::pair<std::uint32_t, bool>> registerRangesFor;
};

Tables& tables() {
    // Each map is filled only after its vector holds all its rows, and the vectors never grow
    // afterwards, so the records the maps point to never move.
    static Tables instance = [] {
        Tables built;
        built.opcodeRows.reserve(kOpCodeRows.size());
        for (const auto& row : kOpCodeRows) {
            built.opcodeRows.emplace_back(std::string(row.name), row.numRegister, row.emitCode, row.flags);
        }
        for (const auto& opcode : built.opcodeRows) built.opcodes.emplace(opcode.name(), &opcode);
        built.samplerRows.reserve(kSamplerRows.size());
        for (const auto& row : kSamplerRows) built.samplerRows.emplace_back(std::string(row.name), row.shift, row.value);
        for (const auto& sampler : built.samplerRows) built.samplers.emplace(sampler.name(), &sampler);
        return built;
    }();
    return instance;
}

// Version 1 picks the first column, 2 the second, and every other value, 0 included, the third: VC
// in version 3 gives 249.
std::uint32_t bankRange(const BankRow& row, std::uint32_t version, bool ignoreLimits) {
    if (ignoreLimits) return kIgnoredLimitRange;
    if (version == 1) return row.ranges[0];
    return version == 2 ? row.ranges[1] : row.ranges[2];
}

// Returns the mapped pointer for the key, or nullptr when the key is absent.
template <typename Map>
auto lookup(const Map& map, std::string_view key) -> typename Map::mapped_type {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}

// ---- characters ---------------------------------------------------------------------------------

constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
constexpr bool isLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isWordChar(char c) noexcept { return isLetter(c) || isDigit(c) || c == '_'; }
constexpr bool isOptionChar(char c) noexcept { return isWordChar(c) || c == '.' || c == '-' || c == '+'; }
// The characters trimmed from both ends of a line: space, tab and the four line-break characters.
constexpr bool isOuterSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
constexpr char toLower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Any run of these ends a line in run, so a CR LF pair or a blank line counts as a single break.
constexpr std::string_view kLineBreaks = "\f\n\r\v";

// Whether s[p] exists and is one of `lowerSet`, ignoring ASCII case.
bool atInSetIgnoringCase(std::string_view s, std::size_t p, std::string_view lowerSet) noexcept {
    // Only s[p] is lowered, so lowerSet must be given in lower case.
    return p < s.size() && lowerSet.find(toLower(s[p])) != std::string_view::npos;
}

// Lower-case component letters only, unlike the IgnoringCase helpers.
bool atComponent(std::string_view s, std::size_t p) noexcept {
    return p < s.size() && std::string_view("xyzw").find(s[p]) != std::string_view::npos;
}

std::size_t skipDigits(std::string_view s, std::size_t p) noexcept {
    while (p < s.size() && isDigit(s[p])) ++p;
    return p;
}

std::string_view trimOuterSpaces(std::string_view s) noexcept {
    while (!s.empty() && isOuterSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isOuterSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a letter written in two
// bytes counts once.
std::size_t countCharacters(std::string_view utf8) noexcept {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

// The code of one component letter: x 0, y 1, z 2 and w 3.
std::uint32_t componentCode(char letter) noexcept {
    // 'w' lies before 'x', so its difference wraps to a large unsigned value and becomes 3; any
    // letter other than x, y or z also gives 3.
    const std::uint32_t code = static_cast<std::uint32_t>(letter - 'x');
    return code > 2 ? 3 : code;
}

// ---- operand syntax -----------------------------------------------------------------------------
// An operand is either "vc[" bank index ["." component ["+" offset]] "]" [mask] (relative) or
// bank [index] [mask]; bank is one of v, o, f followed by an optional one of a, c, o, s, t, d, i,
// p; mask is "." and one to four of x, y, z, w. Letters match in either case here.

constexpr std::string_view kBankFirst = "vof";
constexpr std::string_view kBankSecond = "acostdip";

// Returns p unchanged unless a '.' and a component letter follow. The mask stops after four
// letters, so in ".xyzwx" the final x is left over.
std::size_t skipOptionalMaskIgnoringCase(std::string_view s, std::size_t p) noexcept {
    if (p >= s.size() || s[p] != '.' || !atInSetIgnoringCase(s, p + 1, "xyzw")) return p;
    std::size_t end = p + 1;
    while (end - p - 1 < 4 && atInSetIgnoringCase(s, end, "xyzw")) ++end;
    return end;
}

// Gives npos when no bank starts at p. Otherwise it gives the end of a one-letter bank or, when a
// letter of kBankSecond follows, of a two-letter bank such as "ft" or "op".
std::size_t skipBank(std::string_view s, std::size_t p) noexcept {
    if (!atInSetIgnoringCase(s, p, kBankFirst)) return std::string_view::npos;
    return atInSetIgnoringCase(s, p + 1, kBankSecond) ? p + 2 : p + 1;
}

// findOperands tries this form first, because the direct form would stop at the "vc" before the
// bracket. "vc[va0.x+5].xyz" ends after the z. The offset takes at most three digits, and a
// missing ']' rejects the whole form.
std::optional<std::size_t> matchRelativeOperand(std::string_view s, std::size_t p) noexcept {
    if (p + 3 > s.size() || toLower(s[p]) != 'v' || toLower(s[p + 1]) != 'c' || s[p + 2] != '[') return std::nullopt;
    std::size_t q = skipBank(s, p + 3);
    if (q == std::string_view::npos) return std::nullopt;
    q = skipDigits(s, q);
    if (q < s.size() && s[q] == '.' && atInSetIgnoringCase(s, q + 1, "xyzw")) {
        q += 2;
        if (q + 1 < s.size() && s[q] == '+' && isDigit(s[q + 1])) {
            const std::size_t digits = q + 1;
            q = digits;
            while (q < s.size() && q - digits < 3 && isDigit(s[q])) ++q;
        }
    }
    if (q >= s.size() || s[q] != ']') return std::nullopt;
    return skipOptionalMaskIgnoringCase(s, q + 1);
}

// A bank, optional digits and an optional mask; because the digits are optional, "op" or "oc"
// alone also match.
std::optional<std::size_t> matchDirectOperand(std::string_view s, std::size_t p) noexcept {
    const std::size_t q = skipBank(s, p);
    if (q == std::string_view::npos) return std::nullopt;
    return skipOptionalMaskIgnoringCase(s, skipDigits(s, q));
}

// Every operand of the text in order; whatever stands between them is ignored.
void findOperands(std::string_view text, std::vector<std::string_view>& operands) {
    // Every position is tried, and one character is skipped where no operand starts, so commas and
    // spaces between operands need no grammar. " ft0, fc1.xyz" yields "ft0" and "fc1.xyz".
    operands.clear();
    std::size_t p = 0;
    while (p < text.size()) {
        auto end = matchRelativeOperand(text, p);
        if (!end) end = matchDirectOperand(text, p);
        if (end) {
            operands.push_back(text.substr(p, *end - p));
            p = *end;
        } else {
            ++p;
        }
    }
}

// The option words of a sampler list: every run of letters, digits, "_", ".", "-" and "+".
void findOptionWords(std::string_view text, std::vector<std::string_view>& words) {
    // "<a, b-c, 0.5>" yields "a", "b-c" and "0.5"; the brackets, commas and spaces are dropped.
    words.clear();
    std::size_t p = 0;
    while (p < text.size()) {
        if (!isOptionChar(text[p])) {
            ++p;
            continue;
        }
        const std::size_t start = p;
        while (p < text.size() && isOptionChar(text[p])) ++p;
        words.push_back(text.substr(start, p - start));
    }
}

// The first run of digits in the text as an unsigned 32-bit number (0 when there is none);
// longer numbers wrap modulo 2^32 as the script runtime's uint conversion does.
std::uint32_t firstNumber(std::string_view text) noexcept {
    std::size_t start = 0;
    while (start < text.size() && !isDigit(text[start])) ++start;
    const std::size_t end = skipDigits(text, start);
    // "[va12.x+5]" gives 12; text without digits gives 0.
    return start == end ? 0 : platform::toUint32(platform::toNumber(text.substr(start, end - start)));
}

}  // namespace

namespace {

// ---- one assembly -------------------------------------------------------------------------------

struct RelativeAddress {
    // The bracket of a relative operand: the index register's bank code, its component code and
    // the offset added to it.
    std::uint32_t indexType = 0;
    std::uint32_t select = 0;
    std::uint32_t offset = 0;
};

// Prints lower-case hex with a line break before every 16th byte and a space before every 4th. The
// header of a version-1 fragment program, a0 01 00 00 00 a1 01, prints as a line break, then "
// a0010000 00a101".
std::string hexDump(const A::Bytes& bytes) {
    static constexpr std::string_view kHexDigits = "0123456789abcdef";
    std::string text = "generated bytecode:";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0) text += '\n';
        if (i % 4 == 0) text += ' ';
        text += kHexDigits[bytes[i] >> 4];
        text += kHexDigits[bytes[i] & 0xF];
    }
    return text;
}

// The letters of the first "." followed by up to four of x, y, z, w (lower case only); empty
// when there is none.
std::string_view findComponents(std::string_view text) noexcept {
    // Only a '.' followed by a component letter counts, so a '.' inside a number is passed over.
    for (std::size_t p = 0; p + 1 < text.size(); ++p) {
        if (text[p] != '.' || !atComponent(text, p + 1)) continue;
        std::size_t end = p + 1;
        while (end - p - 1 < 4 && atComponent(text, end)) ++end;
        return text.substr(p + 1, end - p - 1);
    }
    return {};
}

// Bit n is set for component code n, so ".xz" gives 0x5; no components means all four are written
// (0xF).
std::uint32_t writeMaskOf(std::string_view components) noexcept {
    if (components.empty()) return 0xF;
    std::uint32_t mask = 0;
    for (const char letter : components) mask |= 1u << componentCode(letter);
    return mask;
}

// Each component's code takes two bits, the first lowest; the last one repeats up to the fourth.
std::uint32_t swizzleOf(std::string_view components) noexcept {
    // No components means x, y, z, w in order: 0 | 1<<2 | 2<<4 | 3<<6 = 0xE4.
    if (components.empty()) return 0xE4;
    std::uint32_t swizzle = 0;
    std::uint32_t code = 0;
    // ".xy" gives x 0, y 1, then y repeats: 0 | 1<<2 | 1<<4 | 1<<6 = 0x54.
    for (std::size_t k = 0; k < 4; ++k) {
        if (k < components.size()) code = componentCode(components[k]);
        swizzle |= code << (2 * k);
    }
    return swizzle;
}

// The state of one assemble call. The first failure is kept in mError and stops the run, and
// reportFailureAt then empties the bytes.
class Assembly {
public:
    Assembly(bool fragment, bool debugEnabled, bool verbose, std::size_t sourceSize)
        : mFragment(fragment), mDebug(debugEnabled), mVerbose(verbose) {
        // Capacity for the 7-byte header plus two bytes per source character; this is only an
        // estimate, and the vector grows past it when needed.
        mBytes.reserve(7 + 2 * sourceSize);
    }

    void fail(std::string message) { mError = std::move(message); }
    const std::string& error() const noexcept { return mError; }
    A::Bytes takeBytes() noexcept { return std::move(mBytes); }

    void writeHeader(std::uint32_t version) {
        // Seven bytes: 0xA0, the version as four little-endian bytes, 0xA1, then 1 for a fragment
        // program or 0 for a vertex one. A version-2 vertex program gives a0 02 00 00 00 a1 00.
        put8(0xA0);
        put32(version);
        put8(0xA1);
        put8(mFragment ? 1 : 0);
    }

    // Assembles the lines in order until one fails; a failure that happened before the first line
    // (the program kind) is reported at line 0.
    void run(std::string_view source, std::uint32_t version) {
        mVersion = version;
        std::size_t number = 0;
        std::size_t start = 0;
        while (true) {
            // A line ends at the next of the four break characters, or at the end of the source.
            std::size_t end = source.find_first_of(kLineBreaks, start);
            if (end == std::string_view::npos) end = source.size();
            const std::string_view line = source.substr(start, end - start);
            if (!mError.empty() || !assembleLine(number, line)) {
                reportFailureAt(number, line);
                return;
            }
            if (end == source.size()) return;
            start = std::min(source.find_first_not_of(kLineBreaks, end), source.size());
            ++number;
        }
    }

private:
    // Bytes are written little-endian: put32(0x12345678) emits 78 56 34 12.
    void put8(std::uint32_t value) { mBytes.push_back(static_cast<std::uint8_t>(value & 0xFF)); }
    void put16(std::uint32_t value) {
        put8(value);
        put8(value >> 8);
    }
    void put32(std::uint32_t value) {
        put16(value);
        put16(value >> 16);
    }

    bool failed(std::string message) {
        fail(std::move(message));
        return false;
    }

    // Only the first failure reaches here. The partial program is discarded, so the caller gets
    // empty bytes along with the error.
    void reportFailureAt(std::size_t number, std::string_view line) {
        mError += "\n  at line " + std::to_string(number) + " " + std::string(line);
        mBytes.clear();
        platform::trace(mError);
    }

    bool assembleLine(std::size_t number, std::string_view raw);
    const OpCode* findOpcode(std::string_view text) const;
    bool checkOpcode(const OpCode& opcode);
    bool assembleOperand(const OpCode& opcode, std::uint32_t j, std::string_view matched, int& bitsToFill);
    const Register* findBank(std::uint32_t j, std::string_view text, bool relative);
    bool readRelativeAddress(std::string_view bracket, std::uint32_t index, RelativeAddress& address);
    void writeDestination(std::uint32_t index, std::uint32_t mask, const Register& bank, int& bitsToFill);
    void writeSource(std::uint32_t j, std::uint32_t index, std::uint32_t swizzle, const Register& bank,
                     const RelativeAddress* address, int& bitsToFill);
    void writeSampler(std::uint32_t index, int& bitsToFill);

    bool mFragment;
    bool mDebug;
    bool mVerbose;
    std::uint32_t mVersion = 1;
    // Counts the instructions emitted over all lines, for the MAX_OPCODES limit.
    std::uint32_t mOpcodeCount = 0;
    A::Bytes mBytes;
    std::string mError;
    // The option list stays in force for later lines until another line gives one.
    std::vector<std::string_view> mOptions;
    // The current line's operands, as views into the source text. The source outlives the run, so
    // the views that mOptions keeps from earlier lines stay valid too.
    std::vector<std::string_view> mOperands;
};

bool Assembly::assembleLine(std::size_t number, std::string_view raw) {
    // Spaces are trimmed before the comment is cut, so spaces before "//" remain; findOperands
    // passes over them.
    std::string_view text = trimOuterSpaces(raw);
    if (const auto comment = text.find("//"); comment != std::string_view::npos) text = text.substr(0, comment);
    // Only a '<' with a later '>' starts an option list. Every word from the '<' on, even after
    // the '>', replaces the previous list, and the text before the '<' is the instruction.
    if (const auto open = text.find('<'); open != std::string_view::npos && text.find('>', open + 1) != std::string_view::npos) {
        findOptionWords(text.substr(open), mOptions);
        text = text.substr(0, open);
    }
    const OpCode* opcode = findOpcode(text);
    if (opcode == nullptr) {
        // Unrecognised text of fewer than three characters, counted as UTF-8 characters after the
        // comment and options are cut, passes silently. Longer text gives a warning, but neither
        // case fails the line.
        if (countCharacters(text) >= 3) platform::trace("warning: bad line " + std::to_string(number) + ": " + std::string(raw));
        return true;
    }
    if (!checkOpcode(*opcode)) return false;
    if (mVerbose) platform::trace("emit opcode=" + opcode->toString());
    put32(opcode->emitCode());
    // The opcode that breaks the limit has already been written; the failure then empties all
    // bytes anyway.
    if (++mOpcodeCount > A::MAX_OPCODES) {
        return failed("error: too many opcodes. maximum is " + std::to_string(A::MAX_OPCODES) + ".");
    }

    // Operands are looked for only after the mnemonic, because a mnemonic like "mov" itself holds
    // an 'o' and a 'v' that would match as banks.
    findOperands(text.substr(opcode->name().size()), mOperands);
    if (mOperands.size() != opcode->numRegister()) {
        return failed("error: wrong number of operands. found " + std::to_string(mOperands.size()) + " but expected " +
                      std::to_string(opcode->numRegister()) + ".");
    }
    // Each instruction has 160 bits (20 bytes) of operand space: a 32-bit destination and two
    // 64-bit sources. Each writer subtracts what it uses and the rest is zero-filled, so MOV
    // leaves 160 - 32 - 64 = 64 bits, 8 zero bytes, while EIF gets all 20.
    int bitsToFill = 160;
    bool assembled = true;
    for (std::uint32_t j = 0; j < mOperands.size() && assembled; ++j) {
        assembled = assembleOperand(*opcode, j, mOperands[j], bitsToFill);
    }
    // Padding is added even after a failed operand; reportFailureAt then clears the bytes.
    mBytes.insert(mBytes.end(), static_cast<std::size_t>(bitsToFill / 8), 0);
    return assembled;
}

// The instruction named by the first three word characters of the line (case-sensitive).
const OpCode* Assembly::findOpcode(std::string_view text) const {
    // Text shorter than three characters, or not starting with three word characters, holds no
    // instruction.
    if (text.size() < 3 || !isWordChar(text[0]) || !isWordChar(text[1]) || !isWordChar(text[2])) return nullptr;
    const OpCode* opcode = lookup(tables().opcodes, text.substr(0, 3));
    if (mDebug) platform::trace(opcode != nullptr ? opcode->toString() : "null");
    return opcode;
}

// A version-2 instruction fails when the version given to assemble is below 2, as DDX does in a
// version-1 fragment program.
bool Assembly::checkOpcode(const OpCode& opcode) {
    if ((opcode.flags() & A::OP_VERSION2) != 0 && mVersion < 2) return failed("error: opcode requires version 2.");
    if ((opcode.flags() & A::OP_VERT_ONLY) != 0 && mFragment) return failed("error: opcode is only allowed in vertex programs.");
    if ((opcode.flags() & A::OP_FRAG_ONLY) != 0 && !mFragment) {
        return failed("error: opcode is only allowed in fragment programs.");
    }
    return true;
}

std::string registerOperandMessage(std::uint32_t j, std::string_view text) {
    return "error: register operand " + std::to_string(j) + " (" + std::string(text) + ")";
}

bool Assembly::assembleOperand(const OpCode& opcode, std::uint32_t j, std::string_view matched, int& bitsToFill) {
    // A relative operand "vc[va0.x+5]" is read as "vc0" plus its bracket text.
    std::string relativeText;
    std::string_view text = matched;
    std::string_view bracket;
    const std::size_t open = text.find('[');
    const std::size_t close = text.rfind(']');
    // The last ']' is taken, so a mask after the bracket stays outside it.
    const bool relative = open != std::string_view::npos && close != std::string_view::npos && close > open;
    if (relative) {
        bracket = text.substr(open, close - open + 1);
        // "vc[va2.x+5].xy" becomes "vc0.xy", with the bracket "[va2.x+5]".
        relativeText.append(text.substr(0, open)).append("0").append(text.substr(close + 1));
        text = relativeText;
        if (mVerbose) platform::trace("IS REL");
    }
    const Register* bank = findBank(j, text, relative);
    if (bank == nullptr) return false;

    // The rest after the bank's own name; an alias ("op", "oc", "v") loses its first character.
    const std::size_t nameAt = text.find(bank->name());
    text = text.substr(nameAt == std::string_view::npos ? 1 : nameAt + bank->name().size());

    // For a relative operand the index comes from the bracket: "vc[va2.x+5]" gives 2, the number
    // of the index register.
    const std::uint32_t index = firstNumber(relative ? bracket : text);
    // The range is the highest allowed index. The message widens it to 64 bits so that 0xFFFFFFFF
    // + 1 does not wrap to 0.
    if (bank->range() < index) {
        return failed(registerOperandMessage(j, text) + " index exceeds limit of " +
                      std::to_string(std::uint64_t{bank->range()} + 1) + ".");
    }
    // Operand 0 is the destination unless the instruction has OP_NO_DEST. Operand 2 of an
    // OP_SPECIAL_TEX instruction is the sampler, for which no mask is written.
    const bool isDestination = j == 0 && (opcode.flags() & A::OP_NO_DEST) == 0;
    const bool isSampler = j == 2 && (opcode.flags() & A::OP_SPECIAL_TEX) != 0;
    // This is checked before the bracket is read, so a relative destination fails even when its
    // bracket is well formed.
    if (isDestination && relative) return failed("error: relative can not be destination");

    // The components come after the bank name, or after the bracket for a relative operand; a
    // destination gets a write mask, a source a swizzle.
    const std::string_view components = findComponents(text);
    const std::uint32_t mask = isDestination ? writeMaskOf(components) : swizzleOf(components);
    RelativeAddress address;
    if (relative && !readRelativeAddress(bracket, index, address)) return false;
    if (mVerbose) {
        platform::trace("  emit argcode=" + bank->toString() + "[" + std::to_string(index) + "][" + std::to_string(mask) + "]");
    }

    if (isDestination) {
        writeDestination(index, mask, *bank, bitsToFill);
    } else if (isSampler) {
        writeSampler(index, bitsToFill);
    } else {
        writeSource(j, index, mask, *bank, relative ? &address : nullptr, bitsToFill);
    }
    return true;
}

// The register bank named by the operand's first one or two letters (case-sensitive), if the
// program kind may use it.
const Register* Assembly::findBank(std::uint32_t j, std::string_view text, bool relative) {
    // Up to two leading letters form the name, so "ft0" looks up "ft" and "v0" looks up "v".
    std::size_t nameLength = 0;
    while (nameLength < 2 && nameLength < text.size() && isLetter(text[nameLength])) ++nameLength;
    if (nameLength == 0) {
        fail("error: could not parse operand " + std::to_string(j) + " (" + std::string(text) + ").");
        return nullptr;
    }
    const Register* bank = lookup(tables().registers, text.substr(0, nameLength));
    if (mDebug) platform::trace(bank != nullptr ? bank->toString() : "null");
    // The checks run in this order: an unknown name, a vertex-only bank in a fragment program, any
    // relative operand in a fragment program, then a fragment-only bank in a vertex program.
    if (bank == nullptr) {
        fail("error: could not find register name for operand " + std::to_string(j) + " (" + std::string(text) + ").");
    } else if (mFragment && (bank->flags() & A::REG_FRAG) == 0) {
        fail(registerOperandMessage(j, text) + " only allowed in vertex programs.");
    } else if (mFragment && relative) {
        fail(registerOperandMessage(j, text) + " relative adressing not allowed in fragment programs.");
    } else if (!mFragment && (bank->flags() & A::REG_VERT) == 0) {
        fail(registerOperandMessage(j, text) + " only allowed in fragment programs.");
    } else {
        return bank;
    }
    return nullptr;
}

bool Assembly::readRelativeAddress(std::string_view bracket, std::uint32_t index, RelativeAddress& address) {
    // The first one or two letters of the bracket name the index register, as "va" does in
    // "[va2.x+5]".
    std::size_t first = 0;
    while (first < bracket.size() && !isLetter(bracket[first])) ++first;
    std::size_t end = first;
    while (end < bracket.size() && end - first < 2 && isLetter(bracket[end])) ++end;
    const std::string_view indexName = bracket.substr(first, end - first);
    const Register* indexBank = indexName.empty() ? nullptr : lookup(tables().registers, indexName);
    if (indexBank == nullptr) return failed("error: bad index register");
    address.indexType = indexBank->emitCode();

    // The first component letter anywhere in the bracket selects the index register's component,
    // so ".x" gives 0.
    const std::string_view select = findComponents(bracket).substr(0, 1);
    if (select.empty()) return failed("error: bad index register select");
    address.select = componentCode(select[0]);

    // Only the first '+' followed by a digit counts, and at most three digits are read: "+255"
    // passes the bound check below and "+300" fails it.
    for (std::size_t p = 0; p + 1 < bracket.size(); ++p) {
        if (bracket[p] != '+' || !isDigit(bracket[p + 1])) continue;
        for (std::size_t q = p + 1; q < bracket.size() && q - p <= 3 && isDigit(bracket[q]); ++q) {
            address.offset = address.offset * 10 + static_cast<std::uint32_t>(bracket[q] - '0');
        }
        break;
    }
    if (address.offset > 255) return failed("error: index offset " + std::to_string(address.offset) + " out of bounds. [0..255]");
    if (mVerbose) {
        platform::trace("RELATIVE: type=" + std::to_string(address.indexType) + "==" + std::string(indexName) +
                        " sel=" + std::to_string(address.select) + "==." + std::string(select) + " idx=" + std::to_string(index) +
                        " offset=" + std::to_string(address.offset));
    }
    return true;
}

// Writes 32 bits: the 16-bit index, the write-mask byte and the bank's code byte.
void Assembly::writeDestination(std::uint32_t index, std::uint32_t mask, const Register& bank, int& bitsToFill) {
    put16(index);
    put8(mask);
    put8(bank.emitCode());
    bitsToFill -= 32;
}

void Assembly::writeSource(std::uint32_t j, std::uint32_t index, std::uint32_t swizzle, const Register& bank,
                           const RelativeAddress* address, int& bitsToFill) {
    if (j == 0) {
        // An instruction without destination: its first operand is a source.
        put32(0);
        bitsToFill -= 32;
    }
    // Then 64 bits: the 16-bit index, the offset, the swizzle, the bank code, the index register's
    // bank code, and 16 bits holding 0x8000 with the select for a relative operand or 0 for a
    // direct one.
    put16(index);
    put8(address != nullptr ? address->offset : 0);
    put8(swizzle);
    put8(bank.emitCode());
    put8(address != nullptr ? address->indexType : 0);
    put16(address != nullptr ? 0x8000 | address->select : 0);
    bitsToFill -= 64;
}

// Option words set their sampler field (the last word wins, except for the special flags, which
// accumulate); any other word is the level-of-detail bias.
void Assembly::writeSampler(std::uint32_t index, int& bitsToFill) {
    if (mVerbose) platform::trace("  emit sampler");
    std::uint32_t bits = 5;
    double bias = 0;
    for (const std::string_view word : mOptions) {
        if (mVerbose) platform::trace("    opt: " + std::string(word));
        if (const Sampler* option = lookup(tables().samplers, word)) {
            // Each non-special field is four bits wide and is cleared before the value is ORed in,
            // so a later word replaces an earlier one for the same field.
            if (option->flag() != A::SAMPLER_SPECIAL_SHIFT) bits &= ~(0xFu << option->flag());
            bits |= option->mask() << option->flag();
        } else {
            // A word that names no option sets the bias, and a later such word replaces it.
            bias = platform::toNumber(word);
            if (mVerbose) platform::trace("    bias: " + platform::numberToString(bias));
        }
    }
    put16(index);
    // The bias is stored in eighths, truncated and cut to its low byte: 0.5 gives 4, and -0.5
    // gives -4, written as 0xFC.
    put8(static_cast<std::uint32_t>(platform::toInt32(bias * 8)));
    put8(0);
    put32(bits);
    if (mVerbose) platform::trace("    bits: " + std::to_string(bits - 5));
    bitsToFill -= 64;
}

}  // namespace

// ---- the assembler ------------------------------------------------------------------------------

AgalAssembler::AgalAssembler(bool debugging) : debugEnabled(debugging) { init(); }

// Builds the opcode and sampler tables at construction; the register map waits for initregmap.
void AgalAssembler::init() { tables(); }

void AgalAssembler::initregmap(std::uint32_t version, bool ignoreLimits) {
    Tables& table = tables();
    const std::pair key{version, ignoreLimits};
    // With the same version and limit setting as last time, the ranges already stand.
    if (table.registerRangesFor == key) return;
    table.registerRangesFor = key;
    // Reserved once for all banks, so push_back never moves the records the register map points
    // to.
    if (table.bankRows.empty()) table.bankRows.reserve(kBankRows.size());
    for (std::size_t i = 0; i < kBankRows.size(); ++i) {
        const BankRow& row = kBankRows[i];
        Register bank(std::string(row.name), std::string(row.longName), row.emitCode, bankRange(row, version, ignoreLimits),
                      row.flags);
        if (i < table.bankRows.size()) {
            // Replaced in place, so the pointers in registers, aliases included, see the new
            // ranges.
            table.bankRows[i] = std::move(bank);
        } else {
            table.bankRows.push_back(std::move(bank));
        }
    }
    // The map is built only on the first call; later calls change the records it points to, not
    // the map itself.
    if (table.registers.empty()) {
        for (const Register& bank : table.bankRows) table.registers.emplace(bank.name(), &bank);
        for (const Alias& alias : kAliases) table.registers.emplace(alias.name, &table.bankRows[alias.bank]);
    }
}

const AgalAssembler::OpCodeMap& AgalAssembler::OPMAP() { return tables().opcodes; }
// This map is empty until the first assemble or initregmap.
const AgalAssembler::RegisterMap& AgalAssembler::REGMAP() { return tables().registers; }
const AgalAssembler::SamplerMap& AgalAssembler::SAMPLEMAP() { return tables().samplers; }

std::shared_ptr<platform::Program3D> AgalAssembler::assemble2(platform::Context3D& context, std::uint32_t version,
                                                              std::string_view vertexSource, std::string_view fragmentSource) {
    // Both sides are assembled with the same version and the default limit setting, then uploaded
    // together as one program.
    const Bytes vertexProgram = assemble(VERTEX, vertexSource, version);
    const Bytes fragmentProgram = assemble(FRAGMENT, fragmentSource, version);
    auto program = context.createProgram();
    program->upload(vertexProgram, fragmentProgram);
    return program;
}

AgalAssembler::Bytes AgalAssembler::assemble(std::string_view mode, std::string_view source, std::uint32_t version,
                                             bool ignoreLimits) {
    // The clock is read only in verbose mode, for the timing trace.
    const auto started = verbose ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    const bool fragment = mode == FRAGMENT;
    Assembly assembly(fragment, debugEnabled, verbose, source.size());
    if (!fragment && mode != VERTEX) {
        assembly.fail("ERROR: mode needs to be \"fragment\" or \"vertex\" but is \"" + std::string(mode) + "\".");
    }
    assembly.writeHeader(version);
    // This must come before run, because findBank and readRelativeAddress look banks up in the map
    // it builds or updates.
    initregmap(version, ignoreLimits);
    assembly.run(source, version);

    // The error and the bytes are kept on the assembler as well as returned; after a failed run,
    // mError is set and the bytes are empty.
    mError = assembly.error();
    mAgalcode = assembly.takeBytes();
    if (debugEnabled) platform::trace(hexDump(mAgalcode));
    if (verbose) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        platform::trace("AgalAssembler.assemble time: " + platform::numberToString(static_cast<double>(elapsed.count()) / 1000) +
                        "s");
    }
    return mAgalcode;
}

}  // namespace vovuvuzo
