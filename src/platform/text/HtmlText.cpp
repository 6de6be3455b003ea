/*
 * Turns a small subset of HTML into plain text plus style runs in one pass. The constructor
 * alternates between decoded text, appended under the style on top of mStack, and tags. An opening
 * tag other than br pushes a copy of the top style, changed by b, i, u or font, and a closing tag
 * pops back to its matching entry. mStack keeps its first, nameless entry with the default style,
 * so text outside every tag has a style. append merges text into the last run when the style is
 * unchanged and writes the line break that a closed paragraph or list item left pending.
 */
#include "platform/text/HtmlText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/util/NumberConversion.h"

namespace platform {

struct HtmlText::Tag {
    std::string name;
    bool closing = false;
    std::vector<std::pair<std::string, std::string>> attributes;

    std::optional<std::string_view> attribute(std::string_view key) const {
        for (const auto& [name, value] : attributes) {
            // On a repeated attribute the first one wins.
            if (name == key) return value;
        }
        return std::nullopt;
    }
};

namespace {

constexpr std::string_view BULLET = "\xE2\x80\xA2 ";

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_'; }

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void skipSpaces(std::string_view text, std::size_t& position) {
    while (position < text.size() && isSpace(text[position])) ++position;
}

// Name characters are letters, digits, '-' and '_'; reading stops at anything else and leaves
// position there.
std::string_view readName(std::string_view text, std::size_t& position) {
    const std::size_t start = position;
    while (position < text.size() && isNameChar(text[position])) ++position;
    return text.substr(start, position - start);
}

std::string_view readValue(std::string_view text, std::size_t& position) {
    if (position < text.size() && (text[position] == '"' || text[position] == '\'')) {
        // A quoted value runs to the same quote or, when that is never closed, to the end of the
        // tag.
        const char quote = text[position++];
        const std::size_t end = text.find(quote, position);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        const std::string_view value = text.substr(position, stop - position);
        position = end == std::string_view::npos ? text.size() : end + 1;
        return value;
    }
    const std::size_t start = position;
    while (position < text.size() && !isSpace(text[position]) && text[position] != '/') ++position;
    return text.substr(start, position - start);
}

void appendUtf8(std::string& out, std::uint32_t code) {
    // Zero, values beyond the Unicode range and surrogate halves become U+FFFD; the rest take 1 to
    // 4 bytes by size, so 0xE9 becomes C3 A9.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::optional<std::uint32_t> numericEntity(std::string_view body) {
    // A body of just "x" is read as decimal and rejected; "x" followed by digits is hex.
    const bool hex = body.size() > 1 && (body[0] == 'x' || body[0] == 'X');
    const std::string_view digits = hex ? body.substr(1) : body;
    std::uint32_t code = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    // Empty digits, a value beyond 32 bits and trailing characters all reject the entity.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return code;
}

std::optional<std::string_view> namedEntity(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> ENTITIES = {
        {{"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}}};
    for (const auto& [key, value] : ENTITIES) {
        if (key == name) return value;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> parseColor(std::string_view value) {
    // Accepts #RRGGBB, 0xRRGGBB or bare hex.
    if (value.starts_with('#')) {
        value.remove_prefix(1);
    } else if (value.starts_with("0x") || value.starts_with("0X")) {
        value.remove_prefix(2);
    }
    std::uint32_t color = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), color, 16);
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    // Only the low 24 bits are kept, so the top byte of an eight-digit value is dropped.
    return color & 0xFFFFFF;
}

}  // namespace

HtmlText::HtmlText(std::string_view html, double baseSize) : mBaseSize(baseSize) {
    // closeTag never removes this entry, so mStack.back() is always valid for append and openTag.
    mStack.emplace_back(std::string(), Style{});
    std::size_t position = 0;
    while (position < html.size()) {
        const std::size_t open = html.find('<', position);
        const std::size_t textEnd = open == std::string_view::npos ? html.size() : open;
        // Text before the next '<', or all the rest when there is none, is decoded and appended.
        if (textEnd > position) append(decodeEntities(html.substr(position, textEnd - position)));
        if (open == std::string_view::npos) break;
        position = open;
        if (const std::optional<Tag> tag = readTag(html, position)) {
            if (tag->closing) {
                closeTag(tag->name);
            } else {
                openTag(*tag);
            }
        } else {
            // A '<' that starts no tag (no later '>', or no name right after it) stays literal and
            // scanning resumes just after it, so "a < b" keeps its text.
            append("<");
            position = open + 1;
        }
    }
}

std::optional<HtmlText::Tag> HtmlText::readTag(std::string_view html, std::size_t& position) {
    const std::size_t close = html.find('>', position);
    if (close == std::string_view::npos) return std::nullopt;
    // The tag runs to the first '>' after it; body is what lies between.
    const std::string_view body = html.substr(position + 1, close - position - 1);
    std::size_t at = 0;
    Tag tag;
    if (at < body.size() && body[at] == '/') {
        tag.closing = true;
        ++at;
    }
    const std::string_view name = readName(body, at);
    // With no name, as in "< b>" or "<>", the caller keeps the '<' as text.
    if (name.empty()) return std::nullopt;
    tag.name = lowerCase(name);
    while (true) {
        skipSpaces(body, at);
        const std::string_view key = readName(body, at);
        // Stops at the first character that cannot start a name, such as the '/' of "<br/>",
        // ignoring the rest of the body.
        if (key.empty()) break;
        skipSpaces(body, at);
        std::string value;
        if (at < body.size() && body[at] == '=') {
            ++at;
            skipSpaces(body, at);
            value = decodeEntities(readValue(body, at));
        }
        tag.attributes.emplace_back(lowerCase(key), std::move(value));
    }
    position = close + 1;
    return tag;
}

void HtmlText::openTag(const Tag& tag) {
    if (tag.name == "br") {
        // br pushes no stack entry, so it needs no closing tag.
        appendLineBreak();
        return;
    }
    // The bullet is appended before the item's entry is pushed, so it takes the surrounding style.
    if (tag.name == "li") append(BULLET);
    Style style = mStack.back().second;
    if (tag.name == "b") style.bold = true;
    if (tag.name == "i") style.italic = true;
    if (tag.name == "u") style.underline = true;
    if (tag.name == "font") {
        if (const auto face = tag.attribute("face")) style.font = std::string(*face);
        if (const auto color = tag.attribute("color")) {
            if (const auto parsed = parseColor(*color)) style.color = parsed;
        }
        if (const auto size = tag.attribute("size"); size && !size->empty()) {
            const double value = parseFloat(*size);
            const bool relative = size->front() == '+' || size->front() == '-';
            // A leading sign makes the size relative to the current size, or to mBaseSize when
            // none is set: with base 12, "+2" gives 14, "-2" gives 10, and "18" gives 18. A size
            // that parseFloat reads as NaN is ignored.
            if (!std::isnan(value)) style.size = relative ? style.size.value_or(mBaseSize) + value : value;
        }
    }
    // Every other tag, known or not, gets an entry so that its closing tag can be matched.
    mStack.emplace_back(tag.name, std::move(style));
}

void HtmlText::closeTag(std::string_view name) {
    const auto open =
        std::find_if(mStack.rbegin(), mStack.rend() - 1, [name](const auto& entry) { return entry.first == name; });
    // A closing tag with no open match is ignored.
    if (open == mStack.rend() - 1) return;
    // Removes the match and every entry above it, closing tags left open inside: in
    // "<b><i>x</b>y", y is plain.
    mStack.erase(std::prev(open.base()), mStack.end());
    // A paragraph or list item ends its line once more text follows.
    if (name == "p" || name == "li") mParagraphEnded = true;
}

void HtmlText::appendLineBreak() { append("\n"); }

void HtmlText::append(std::string_view text) {
    if (text.empty()) return;
    // The flag is cleared before the nested append so that call does not write a second break; the
    // break takes the current style.
    if (mParagraphEnded) {
        mParagraphEnded = false;
        appendLineBreak();
    }
    const std::size_t start = mText.size();
    mText += text;
    const Style& style = mStack.back().second;
    // Runs are byte ranges into mText; an equal style extends the last run instead of starting a
    // new one.
    if (!mRuns.empty() && mRuns.back().style == style) {
        mRuns.back().end = mText.size();
    } else {
        mRuns.push_back(Run{start, mText.size(), style});
    }
}

std::string HtmlText::decodeEntities(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t amp = text.find('&', position);
        if (amp == std::string_view::npos) break;
        decoded.append(text.substr(position, amp - position));
        const std::size_t semicolon = text.find(';', amp);
        const std::string_view body =
            semicolon == std::string_view::npos ? std::string_view() : text.substr(amp + 1, semicolon - amp - 1);
        std::optional<std::string_view> named;
        std::optional<std::uint32_t> code;
        if (!body.empty() && body[0] == '#') {
            code = numericEntity(body.substr(1));
        } else if (!body.empty()) {
            named = namedEntity(body);
        }
        if (named) {
            decoded.append(*named);
        } else if (code) {
            appendUtf8(decoded, *code);
        } else {
            // An unrecognised body keeps the '&' as text and resumes right after it, so "a &amp b;
            // c" stays as written, since "amp b" names no entity.
            decoded += '&';
            position = amp + 1;
            continue;
        }
        position = semicolon + 1;
    }
    // Appends whatever follows the last entity, or the whole text when it holds no '&'.
    decoded.append(text.substr(std::min(position, text.size())));
    return decoded;
}

}  // namespace platform
