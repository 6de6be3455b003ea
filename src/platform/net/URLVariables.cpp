#include "platform/net/URLVariables.h"

namespace platform {

namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

bool staysUnescaped(unsigned char byte) noexcept {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '*' || byte == '-' || byte == '.' || byte == '_';
}

// Spaces are written as "%20" rather than "+", which decoders that do not treat "+" as a space
// would keep as a plus sign.
void appendEncoded(std::string& out, std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (staysUnescaped(byte)) {
            out += c;
        } else {
            out += '%';
            out += HEX_DIGITS[byte >> 4];
            out += HEX_DIGITS[byte & 0x0F];
        }
    }
}

}  // namespace

void URLVariables::set(std::string_view name, std::string value) {
    for (Pair& pair : mPairs) {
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
    return nullptr;
}

std::string URLVariables::toString() const {
    std::string encoded;
    std::size_t length = 0;
    for (const Pair& pair : mPairs) length += pair.first.size() + pair.second.size() + 2;
    encoded.reserve(length + length / 2);
    for (const Pair& pair : mPairs) {
        if (!encoded.empty()) encoded += '&';
        appendEncoded(encoded, pair.first);
        encoded += '=';
        appendEncoded(encoded, pair.second);
    }
    return encoded;
}

}  // namespace platform
