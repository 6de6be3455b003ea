#include "platform/util/PrintableText.h"

#include <cstdio>
#include <limits>

namespace platform {

namespace {

constexpr std::size_t UNBOUNDED = std::numeric_limits<std::size_t>::max();
constexpr std::string_view CUT_MARK = "...";

// The code point of the valid UTF-8 character at the start of `text` and its length in bytes;
// length 0 when the bytes there are no valid character.
struct Character {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

Character characterAt(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80) return {lead, 1};
    Character character;
    char32_t shortest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        character = {lead & 0x1Fu, 2};
        shortest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        character = {lead & 0x0Fu, 3};
        shortest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        character = {lead & 0x07u, 4};
        shortest = 0x10000;
    } else {
        return {};
    }
    if (text.size() < character.length) return {};
    for (std::size_t index = 1; index < character.length; ++index) {
        const auto next = static_cast<unsigned char>(text[index]);
        if ((next & 0xC0) != 0x80) return {};
        character.codePoint = (character.codePoint << 6) | (next & 0x3Fu);
    }
    const bool surrogate = character.codePoint >= 0xD800 && character.codePoint <= 0xDFFF;
    if (character.codePoint < shortest || character.codePoint > 0x10FFFF || surrogate) return {};
    return character;
}

std::string hexEscape(const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    return escape;
}

// How the character (or the byte that is none) at the start of `text` is shown, and how many
// bytes of `text` that takes.
struct Shown {
    std::string text;
    std::size_t consumed = 0;
};

Shown shownAt(std::string_view text) {
    const auto byte = static_cast<unsigned char>(text.front());
    const Character character = characterAt(text);
    if (character.length == 0 || byte < 0x20 || byte == 0x7F) return {hexEscape("\\x%02X", byte), 1};
    if (byte == '\\') return {"\\\\", 1};
    if (character.codePoint >= 0x80 && character.codePoint <= 0x9F) {
        return {hexEscape("\\u%04X", static_cast<unsigned>(character.codePoint)), character.length};
    }
    return {std::string(text.substr(0, character.length)), character.length};
}

// The start of `text` shown, in at most `maxCharacters` characters and `maxBytes` bytes, and
// whether some of it was left out.
struct Part {
    std::string shown;
    bool cut = false;
};

Part shownPart(std::string_view text, std::size_t maxCharacters, std::size_t maxBytes) {
    Part part;
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size() && characters < maxCharacters; ++characters) {
        const Shown next = shownAt(text.substr(at));
        if (part.shown.size() + next.text.size() > maxBytes) break;
        part.shown += next.text;
        at += next.consumed;
    }
    part.cut = at < text.size();
    return part;
}

}  // namespace

std::string PrintableText::quoted(std::string_view text) {
    const Part part = shownPart(text, QUOTED_CHARACTERS, UNBOUNDED);
    return "\"" + part.shown + "\"" + (part.cut ? std::string(CUT_MARK) : std::string());
}

std::string PrintableText::escaped(std::string_view text) {
    Part part = shownPart(text, UNBOUNDED, ESCAPED_BYTES);
    if (part.cut) part.shown += CUT_MARK;
    return part.shown;
}

std::string PrintableText::escapedLines(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\n' || text[at] == '\t') {
            shown += text[at++];
            continue;
        }
        const Shown next = shownAt(text.substr(at));
        shown += next.text;
        at += next.consumed;
    }
    return shown;
}

}  // namespace platform
