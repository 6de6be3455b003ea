#include "platform/util/RegExp.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <cstdint>
#include <new>

#include "platform/util/Error.h"

namespace platform {

namespace {

// Options that make the matcher follow the runtime's reading of a pattern: "$" only at the very
// end without "m", "\uHHHH" escapes, back references to unset groups matching "", "[]" and "[^]"
// as the empty and the any-character class. Texts need not be valid UTF-8.
constexpr uint32_t BASE_OPTIONS = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX |
                                  PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS;

struct CodeDeleter {
    void operator()(pcre2_code* code) const noexcept { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const noexcept { pcre2_match_data_free(data); }
};
struct CompileContextDeleter {
    void operator()(pcre2_compile_context* context) const noexcept { pcre2_compile_context_free(context); }
};

std::string describePcreError(int errorCode) {
    std::array<PCRE2_UCHAR, 256> message{};
    if (pcre2_get_error_message(errorCode, message.data(), message.size()) < 0) {
        return "error " + std::to_string(errorCode);
    }
    return reinterpret_cast<const char*>(message.data());
}

// Byte length of the UTF-8 character at `at`: the length of a well-formed sequence, else 1, so
// that every invalid byte counts as a character of its own. 1 at or past the end.
std::size_t characterLength(std::string_view text, std::size_t at) noexcept {
    if (at >= text.size()) {
        return 1;
    }
    const auto byte = [&](std::size_t offset) {
        return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0u;
    };
    const auto inRange = [](unsigned value, unsigned low, unsigned high) { return value >= low && value <= high; };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    // Second-byte range by lead byte (excluding overlong forms, surrogates and values past
    // U+10FFFF); all further bytes are 0x80..0xBF.
    unsigned secondLow = 0x80;
    unsigned secondHigh = 0xBF;
    std::size_t length = 0;
    if (inRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (inRange(lead, 0xE0, 0xEF)) {
        length = 3;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (inRange(lead, 0xF0, 0xF4)) {
        length = 4;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    if (!inRange(byte(1), secondLow, secondHigh)) {
        return 1;
    }
    for (std::size_t offset = 2; offset < length; ++offset) {
        if (!inRange(byte(offset), 0x80, 0xBF)) {
            return 1;
        }
    }
    return length;
}

std::size_t countCharacters(std::string_view text) noexcept {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); at += characterLength(text, at)) {
        ++characters;
    }
    return characters;
}

// Converts between character indexes and byte offsets of one text, moving forward only, so a
// pass over all matches of a text costs one walk over it.
class CharacterCursor {
public:
    explicit CharacterCursor(std::string_view text) noexcept : mText(text) {}

    // Byte offset where character `index` starts (the text's size for the index just past its
    // last character); nullopt for indexes further out. `index` must not lie behind the cursor.
    std::optional<std::size_t> byteOffsetOf(std::size_t index) noexcept {
        while (mCharacters < index) {
            if (mByte >= mText.size()) {
                return std::nullopt;
            }
            step();
        }
        return mByte;
    }

    // Character index of the character starting at byte `offset`, which must not lie behind the
    // cursor and must start a character.
    std::size_t characterIndexOf(std::size_t offset) noexcept {
        while (mByte < offset) {
            step();
        }
        return mCharacters;
    }

private:
    void step() noexcept {
        mByte += characterLength(mText, mByte);
        ++mCharacters;
    }

    std::string_view mText;
    std::size_t mByte = 0;
    std::size_t mCharacters = 0;
};

uint32_t optionsFromFlags(std::string_view source, std::string_view flags) {
    uint32_t options = 0;
    for (const char flag : flags) {
        switch (flag) {
        case 'g':
            break;
        case 'i':
            options |= PCRE2_CASELESS;
            break;
        case 'm':
            options |= PCRE2_MULTILINE;
            break;
        case 's':
            options |= PCRE2_DOTALL;
            break;
        case 'x':
            options |= PCRE2_EXTENDED;
            break;
        default:
            throw Error("Invalid regular expression flags \"" + std::string(flags) + "\" for /" +
                        std::string(source) + "/: unknown flag \"" + std::string(1, flag) + "\"");
        }
    }
    return options;
}

// A group reference after "$" in a replacement: the group number and the digits it takes.
struct GroupReference {
    std::size_t group;
    std::size_t length;
};

// "$nn" names group nn when 1 <= nn <= groupCount, else "$n" names group n when that exists;
// anything else is no reference and is copied as written.
std::optional<GroupReference> readGroupReference(std::string_view afterDollar, std::size_t groupCount) noexcept {
    const auto digitAt = [&](std::size_t at) -> std::optional<std::size_t> {
        if (at < afterDollar.size() && afterDollar[at] >= '0' && afterDollar[at] <= '9') {
            return static_cast<std::size_t>(afterDollar[at] - '0');
        }
        return std::nullopt;
    };
    const std::optional<std::size_t> first = digitAt(0);
    if (!first) {
        return std::nullopt;
    }
    if (const std::optional<std::size_t> second = digitAt(1)) {
        const std::size_t twoDigits = *first * 10 + *second;
        if (twoDigits >= 1 && twoDigits <= groupCount) {
            return GroupReference{twoDigits, 2};
        }
    }
    if (*first >= 1 && *first <= groupCount) {
        return GroupReference{*first, 1};
    }
    return std::nullopt;
}

}  // namespace

struct RegExp::Compiled {
    std::unique_ptr<pcre2_code, CodeDeleter> code;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> matchData;
    std::size_t groupCount = 0;
};

RegExp::RegExp(std::string_view source, std::string_view flags)
    : mSource(source),
      mGlobal(flags.find('g') != std::string_view::npos),
      mIgnoreCase(flags.find('i') != std::string_view::npos),
      mCompiled(std::make_unique<Compiled>()) {
    const uint32_t options = BASE_OPTIONS | optionsFromFlags(source, flags);
    // Line breaks for ".", "^" and "$" are CR, LF and CRLF, as near as the matcher gets to the
    // runtime's line terminators.
    const std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(pcre2_compile_context_create(nullptr));
    if (!context) {
        throw std::bad_alloc();
    }
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    mCompiled->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), options,
                                        &errorCode, &errorOffset, context.get()));
    if (!mCompiled->code) {
        const std::size_t characterOffset = countCharacters(source.substr(0, errorOffset));
        throw Error("Invalid regular expression /" + mSource + "/: " + describePcreError(errorCode) +
                    " at character " + std::to_string(characterOffset));
    }
    // Machine code where the platform supports it; the interpreter otherwise.
    pcre2_jit_compile(mCompiled->code.get(), PCRE2_JIT_COMPLETE);
    mCompiled->matchData.reset(pcre2_match_data_create_from_pattern(mCompiled->code.get(), nullptr));
    if (!mCompiled->matchData) {
        throw std::bad_alloc();
    }
    uint32_t captureCount = 0;
    pcre2_pattern_info(mCompiled->code.get(), PCRE2_INFO_CAPTURECOUNT, &captureCount);
    mCompiled->groupCount = captureCount;
}

RegExp::RegExp(RegExp&&) noexcept = default;
RegExp& RegExp::operator=(RegExp&&) noexcept = default;
RegExp::~RegExp() = default;

std::optional<RegExpMatch> RegExp::exec(std::string_view text) {
    const std::optional<std::size_t> index = searchFromLastIndex(text);
    if (!index) {
        return std::nullopt;
    }
    return makeMatch(text, *index);
}

bool RegExp::test(std::string_view text) {
    return searchFromLastIndex(text).has_value();
}

std::string RegExp::replace(std::string_view text, std::string_view replacement) {
    return replaceMatches(text, [&](std::size_t) { return expandReplacement(text, replacement); });
}

std::string RegExp::replace(std::string_view text, const Replacer& replacer) {
    // The match is copied out before the replacer runs, so it may use this RegExp itself.
    return replaceMatches(text, [&](std::size_t index) { return replacer(makeMatch(text, index)); });
}

std::vector<std::string> RegExp::split(std::string_view text) {
    std::vector<std::string> pieces;
    if (text.empty()) {
        if (!search(text, 0)) {
            pieces.emplace_back();
        }
        return pieces;
    }
    std::size_t pieceStart = 0;
    std::size_t searchFrom = 0;
    while (searchFrom < text.size() && search(text, searchFrom)) {
        const auto [begin, end] = *groupSpan(0);
        if (begin >= text.size()) {
            break;
        }
        if (end == pieceStart) {
            // An empty match where the piece starts: look again one character further on.
            searchFrom = begin + characterLength(text, begin);
            continue;
        }
        pieces.emplace_back(text.substr(pieceStart, begin - pieceStart));
        for (std::size_t group = 1; group <= groupCount(); ++group) {
            const auto span = groupSpan(group);
            pieces.emplace_back(span ? text.substr(span->first, span->second - span->first) : std::string_view());
        }
        pieceStart = end;
        searchFrom = end;
    }
    pieces.emplace_back(text.substr(pieceStart));
    return pieces;
}

bool RegExp::search(std::string_view text, std::size_t start) {
    if (start > text.size()) {
        return false;
    }
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    int result = pcre2_match(mCompiled->code.get(), subject, text.size(), start, 0, mCompiled->matchData.get(), nullptr);
    if (result == PCRE2_ERROR_JIT_STACKLIMIT) {
        // The machine code's fixed stack is small; the interpreter keeps its state on the heap.
        result = pcre2_match(mCompiled->code.get(), subject, text.size(), start, PCRE2_NO_JIT,
                             mCompiled->matchData.get(), nullptr);
    }
    if (result == PCRE2_ERROR_NOMATCH) {
        return false;
    }
    if (result < 0) {
        throw Error("Regular expression /" + mSource + "/ could not search the text: " + describePcreError(result));
    }
    return true;
}

std::optional<std::size_t> RegExp::searchFromLastIndex(std::string_view text) {
    CharacterCursor cursor(text);
    std::size_t start = 0;
    if (mGlobal) {
        const std::optional<std::size_t> offset = cursor.byteOffsetOf(mLastIndex);
        if (!offset) {
            mLastIndex = 0;
            return std::nullopt;
        }
        start = *offset;
    }
    if (!search(text, start)) {
        if (mGlobal) {
            mLastIndex = 0;
        }
        return std::nullopt;
    }
    const auto [begin, end] = *groupSpan(0);
    const std::size_t index = cursor.characterIndexOf(begin);
    if (mGlobal) {
        // Past an empty match by one character, so that repeated calls always move on.
        mLastIndex = begin == end ? index + 1 : cursor.characterIndexOf(end);
    }
    return index;
}

std::size_t RegExp::groupCount() const noexcept {
    return mCompiled->groupCount;
}

std::optional<std::pair<std::size_t, std::size_t>> RegExp::groupSpan(std::size_t group) const noexcept {
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(mCompiled->matchData.get());
    const PCRE2_SIZE begin = offsets[2 * group];
    if (begin == PCRE2_UNSET) {
        return std::nullopt;
    }
    return std::pair<std::size_t, std::size_t>(begin, offsets[2 * group + 1]);
}

RegExpMatch RegExp::makeMatch(std::string_view text, std::size_t characterIndex) const {
    RegExpMatch match;
    const auto [begin, end] = *groupSpan(0);
    match.matched = text.substr(begin, end - begin);
    match.index = characterIndex;
    match.captures.reserve(groupCount());
    for (std::size_t group = 1; group <= groupCount(); ++group) {
        const auto span = groupSpan(group);
        match.captures.push_back(span ? std::optional<std::string>(text.substr(span->first, span->second - span->first))
                                      : std::nullopt);
    }
    return match;
}

std::string RegExp::expandReplacement(std::string_view text, std::string_view replacement) const {
    const auto [begin, end] = *groupSpan(0);
    std::string result;
    for (std::size_t at = 0; at < replacement.size(); ++at) {
        const char character = replacement[at];
        const char next = at + 1 < replacement.size() ? replacement[at + 1] : '\0';
        if (character != '$') {
            result += character;
        } else if (next == '$') {
            result += '$';
            ++at;
        } else if (next == '&') {
            result += text.substr(begin, end - begin);
            ++at;
        } else if (next == '`') {
            result += text.substr(0, begin);
            ++at;
        } else if (next == '\'') {
            result += text.substr(end);
            ++at;
        } else if (const auto reference = readGroupReference(replacement.substr(at + 1), groupCount())) {
            if (const auto span = groupSpan(reference->group)) {
                result += text.substr(span->first, span->second - span->first);
            }
            at += reference->length;
        } else {
            result += character;
        }
    }
    return result;
}

std::string RegExp::replaceMatches(std::string_view text, const ReplacementAt& replacementAt) {
    CharacterCursor cursor(text);
    std::string result;
    std::size_t copiedUpTo = 0;
    std::size_t searchFrom = 0;
    while (search(text, searchFrom)) {
        const auto [begin, end] = *groupSpan(0);
        result += text.substr(copiedUpTo, begin - copiedUpTo);
        result += replacementAt(cursor.characterIndexOf(begin));
        copiedUpTo = end;
        if (!mGlobal) {
            break;
        }
        // Past an empty match by one character, so that the loop always moves on.
        searchFrom = begin == end ? end + characterLength(text, end) : end;
    }
    result += text.substr(copiedUpTo);
    if (mGlobal) {
        mLastIndex = 0;
    }
    return result;
}

}  // namespace platform
