/*
 * Compares header names byte by byte, folding only ASCII letters, and finds a value by a linear
 * scan that stops at the first match.
 */
#include "platform/net/URLRequestHeader.h"

#include <algorithm>

namespace platform {

namespace {

// Bytes outside A to Z, UTF-8 bytes included, are compared as they are.
char lowerAscii(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::optional<std::string> findHeader(const std::vector<URLRequestHeader>& headers, std::string_view name) {
    const auto found = std::find_if(headers.begin(), headers.end(),
                                    [&](const URLRequestHeader& header) { return equalsIgnoringCase(header.name, name); });
    // When a name appears twice, the first header's value is returned.
    if (found == headers.end()) return std::nullopt;
    return found->value;
}

}  // namespace platform
