#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace agaltest {

// Bytes as lower-case hexadecimal pairs separated by single spaces ("a0 01 00").
inline std::string hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (!text.empty()) text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// The hex text of bytes first..first+count-1 of a buffer.
inline std::string hexRange(const std::vector<std::uint8_t>& bytes, std::size_t first, std::size_t count) {
    if (first + count > bytes.size()) return "<buffer too short>";
    return hex(std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(first),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(first + count)));
}

inline const std::string kVertexHeader = "a0 01 00 00 00 a1 00";
inline const std::string kFragmentHeader = "a0 01 00 00 00 a1 01";
inline const std::string kEightZeros = "00 00 00 00 00 00 00 00";

}  // namespace agaltest
