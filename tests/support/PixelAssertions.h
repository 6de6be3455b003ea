#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace testsupport {

// An ARGB value written as 0xAARRGGBB.
inline std::string hex(std::uint32_t value) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += DIGITS[(value >> shift) & 0xF];
    return text;
}

// Whether every channel of two ARGB values differs by at most `tolerance` of 255.
inline testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int difference =
            static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(difference) > tolerance) {
            return testing::AssertionFailure() << hex(actual) << " is not near " << hex(expected);
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace testsupport
