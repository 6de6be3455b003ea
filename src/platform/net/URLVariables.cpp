/*
 * Keeps form pairs in a vector that set and get search linearly, so pairs are written in the order
 * their names were first set. toString percent-encodes each name and value, using a table of the
 * bytes that stay as they are.
 */
#include "platform/net/URLVariables.h"

#include <array>

namespace platform {

namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

// Built at compile time and indexed by the unsigned byte value; true marks a byte that is written
// unchanged.
constexpr std::array<bool, 256> UNESCAPED_BYTES = [] {
    std::array<bool, 256> unescaped{};
    for (int byte = 0; byte < 256; ++byte) {
        unescaped[static_cast<std::size_t>(byte)] = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                                    (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' ||
                                                    byte == '.' || byte == '_';
    }
    return unescaped;
}();

// Spaces are written as "%20" rather than "+", which decoders that do not treat "+" as a space
// would keep as a plus sign. Runs of bytes that stay as they are are copied whole.
void appendEncoded(std::string& out, std::string_view text) {
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (UNESCAPED_BYTES[byte]) continue;
        out.append(text.data() + runStart, i - runStart);
        // The high nibble comes first, then the low, in upper case: a space (0x20) becomes "%20".
        const char escape[3] = {'%', HEX_DIGITS[byte >> 4], HEX_DIGITS[byte & 0x0F]};
        out.append(escape, 3);
        runStart = i + 1;
    }
    // Copies the run after the last escaped byte, which is the whole text when nothing was
    // escaped.
    out.append(text.data() + runStart, text.size() - runStart);
}

}  // namespace

void URLVariables::set(std::string_view name, std::string value) {
    for (Pair& pair : mPairs) {
        // Names match exactly and case-sensitively, unlike header names.
        if (pair.first == name) {
            pair.second = std::move(value);
            return;
        }
    }
    mPairs.emplace_back(std::string(name), std::move(value));
}

const std::string* URLVariables::get(std::string_view name) const noexcept {
    for (const Pair& pair : mPairs) {
        if (pair.first == name) return &pair.second;
    }
    // The pointer stays valid until a set that adds a new name, or a clear, changes the vector.
    return nullptr;
}

std::string URLVariables::toString() const {
    std::string encoded;
    std::size_t length = 0;
    for (const Pair& pair : mPairs) length += pair.first.size() + pair.second.size() + 2;
    // Each pair needs its name, its value, "=" and "&". Half as much again is reserved for
    // escapes, which turn one byte into three, so heavily escaped text can still reallocate.
    encoded.reserve(length + length / 2);
    for (const Pair& pair : mPairs) {
        // No "&" goes before the first pair, so no variables give an empty string.
        if (!encoded.empty()) encoded += '&';
        appendEncoded(encoded, pair.first);
        encoded += '=';
        appendEncoded(encoded, pair.second);
    }
    return encoded;
}

}  // namespace platform
