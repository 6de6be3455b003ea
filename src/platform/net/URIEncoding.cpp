/*
 * Percent-decodes and percent-encodes URI text byte by byte. decodeURI reads each "%XX" through
 * escapedByte; an escape of a byte at or above 0x80 starts a UTF-8 sequence that
 * decodeEscapedSequence gathers from the escapes after it and checks with sequenceLength and
 * isValidScalar, and any fault throws Error 1052 through invalidURI. Escapes of RESERVED
 * characters are copied through unchanged. decodePercentEscapes decodes any well-formed escape and
 * never throws. Both encoders share escapeAllBut and differ only in the punctuation they leave
 * bare.
 */
#include "platform/net/URIEncoding.h"

#include <cstdint>
#include <optional>

#include "platform/util/Error.h"

namespace platform {

namespace {

// Escapes of these characters stay escaped in decodeURI, so "%2F" is copied as it is rather than
// becoming "/".
constexpr std::string_view RESERVED = ";/?:@&=+$,#";
constexpr std::string_view UNESCAPED_PATH_PUNCTUATION = "-._~/!$&'()*+,;=:@";
constexpr std::string_view UNESCAPED_COMPONENT_PUNCTUATION = "-_.!~*'()";
// Upper-case digits, so the byte 0xE9 encodes as "%E9"; hexValue accepts either case when
// decoding.
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

std::optional<int> hexValue(char digit) noexcept {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return std::nullopt;
}

// The byte of the escape at `at`, when `text` holds a well-formed "%XX" there.
std::optional<std::uint8_t> escapedByte(std::string_view text, std::size_t at) noexcept {
    // The size test guards both digit reads: in "a%4" the escape at 1 would need index 3, past the
    // end, so it is not an escape.
    if (at + 3 > text.size() || text[at] != '%') return std::nullopt;
    const auto high = hexValue(text[at + 1]);
    const auto low = hexValue(text[at + 2]);
    if (!high || !low) return std::nullopt;
    // For "%E9": 14 * 16 + 9 = 233, that is 0xE9.
    return static_cast<std::uint8_t>(*high * 16 + *low);
}

[[noreturn]] void invalidURI() { throw Error("Error #1052: Invalid URI passed to decodeURI function.", 1052); }

// Number of bytes of a UTF-8 sequence starting with `lead`, 0 when `lead` cannot start one.
int sequenceLength(std::uint8_t lead) noexcept {
    // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up match no case and give 0.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// Checks the decoded sequence: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidScalar(const std::string& bytes) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    std::uint32_t code = 0;
    switch (bytes.size()) {
    // The overlong form C0 80 yields 0, below 0x80, and is rejected.
    case 2: code = (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu); return code >= 0x80;
    case 3:
        code = (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
        // ED A0 80 yields 0xD800, a surrogate, and is rejected.
        return code >= 0x800 && (code < 0xD800 || code > 0xDFFF);
    case 4:
        code = (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 | (byte(3) & 0x3Fu);
        // F4 90 80 80 yields 0x110000, above the limit, and is rejected.
        return code >= 0x10000 && code <= 0x10FFFF;
    default: return false;
    }
}

// Decodes the escaped UTF-8 sequence whose first escape (lead byte `lead`) is at `at`; returns
// its bytes and moves `at` past it.
std::string decodeEscapedSequence(std::string_view uri, std::size_t& at, std::uint8_t lead) {
    const int length = sequenceLength(lead);
    // Callers pass only leads of 0x80 and up, so length is never 1 here; a length of 0 (a
    // continuation byte or an invalid lead) throws.
    if (length < 2) invalidURI();
    std::string bytes(1, static_cast<char>(lead));
    // Skips the lead's own three characters; each loop step then reads one more escape.
    at += 3;
    for (int i = 1; i < length; ++i, at += 3) {
        const auto next = escapedByte(uri, at);
        // Each following byte must itself be escaped and be a continuation byte 10xxxxxx, so
        // "%C3A" and "%C3%41" both throw.
        if (!next || (*next & 0xC0) != 0x80) invalidURI();
        bytes.push_back(static_cast<char>(*next));
    }
    if (!isValidScalar(bytes)) invalidURI();
    return bytes;
}

// Turns every byte but ASCII letters, digits and `punctuation` into "%XX".
std::string escapeAllBut(std::string_view text, std::string_view punctuation) {
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // Every byte at or above 0x80 fails both tests, so a multi-byte character is escaped byte
        // by byte: "é" (C3 A9) becomes "%C3%A9".
        if (alphanumeric || (byte < 0x80 && punctuation.find(c) != std::string_view::npos)) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(HEX_DIGITS[byte >> 4]);
            encoded.push_back(HEX_DIGITS[byte & 0x0F]);
        }
    }
    return encoded;
}

}  // namespace

std::string decodeURI(std::string_view uri) {
    std::string decoded;
    decoded.reserve(uri.size());
    std::size_t at = 0;
    while (at < uri.size()) {
        // Characters outside escapes, raw non-ASCII bytes included, are copied unchanged.
        if (uri[at] != '%') {
            decoded.push_back(uri[at++]);
            continue;
        }
        const auto byte = escapedByte(uri, at);
        // A "%" without two hex digits after it throws here, unlike in decodePercentEscapes.
        if (!byte) invalidURI();
        if (*byte >= 0x80) {
            decoded += decodeEscapedSequence(uri, at, *byte);
        } else if (RESERVED.find(static_cast<char>(*byte)) != std::string_view::npos) {
            // Copies the three original characters, so the case of the hex digits written ("%2f")
            // is kept.
            decoded.append(uri.substr(at, 3));
            at += 3;
        } else {
            decoded.push_back(static_cast<char>(*byte));
            at += 3;
        }
    }
    return decoded;
}

std::string decodePercentEscapes(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // A "%" not followed by two hex digits is kept as a plain byte, so "100%" stays "100%".
        if (const auto byte = escapedByte(text, at)) {
            decoded.push_back(static_cast<char>(*byte));
            at += 3;
        } else {
            decoded.push_back(text[at++]);
        }
    }
    return decoded;
}

std::string encodePathForURL(std::string_view path) { return escapeAllBut(path, UNESCAPED_PATH_PUNCTUATION); }

std::string encodeURIComponent(std::string_view text) { return escapeAllBut(text, UNESCAPED_COMPONENT_PUNCTUATION); }

}  // namespace platform

