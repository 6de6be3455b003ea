/*
 * Tests the runtime's number conversions. toInt32 and toUint32 truncate and then wrap modulo 2^32.
 * parseFloat and parseInt read the longest valid prefix. toNumber accepts only a text that is
 * wholly a number. numberToString writes the shortest digits that read back as the same double.
 * Each table case carries a description that names it in failure output, and expectSameNumber
 * compares results so that NaN matches NaN and the sign of zero counts.
 */
#include "platform/util/NumberConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

using platform::numberToString;
using platform::parseFloat;
using platform::parseInt;
using platform::toInt32;
using platform::toNumber;
using platform::toUint32;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double TWO_POW_31 = 2147483648.0;
constexpr double TWO_POW_32 = 4294967296.0;

// Compares doubles the way the tables mean them: NaN equals NaN, and 0 and -0 differ.
void expectSameNumber(double expected, double actual, const std::string& what) {
    // NaN compares unequal to itself, so it is checked with isnan before EXPECT_EQ could fail on
    // it.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << ": expected NaN, got " << actual;
        return;
    }
    EXPECT_EQ(expected, actual) << what;
    // 0 == -0 holds, so the sign bit is compared separately.
    EXPECT_EQ(std::signbit(expected), std::signbit(actual)) << what << ": sign of zero differs";
}

struct IntegerCase {
    const char* behaviour;
    double input;
    int32_t int32;
    uint32_t uint32;
};

// -3.99 truncates to -3, which as uint32 is 2^32 - 3 = 4294967293. 2^32 - 0.5 truncates to
// 4294967295, which as int32 is -1. The largest double below 2^63 is 2^63 - 1024, and 2^63 is a
// multiple of 2^32, so it wraps to -1024. Cases at and beyond 2^63 lie outside int64_t, so their
// results follow from the modulo rule alone.
TEST(NumberConversion, ToInt32AndToUint32TruncateAndWrapModulo2Pow32) {
    const IntegerCase cases[] = {
        {"NaN gives 0", NaN, 0, 0},
        {"+infinity gives 0", INF, 0, 0},
        {"-infinity gives 0", -INF, 0, 0},
        {"negative zero gives 0", -0.0, 0, 0},
        {"positive fraction truncates toward zero", 3.99, 3, 3},
        {"negative fraction truncates toward zero", -3.99, -3, 4294967293u},
        {"-1 wraps to the top of uint", -1, -1, 4294967295u},
        {"2^31 wraps to the bottom of int", TWO_POW_31, -2147483647 - 1, 2147483648u},
        {"-2^31 stays", -TWO_POW_31, -2147483647 - 1, 2147483648u},
        {"2^32 wraps to 0", TWO_POW_32, 0, 0},
        {"2^32 + 5 wraps to 5", TWO_POW_32 + 5, 5, 5},
        {"-(2^32 + 5) wraps", -(TWO_POW_32 + 5), -5, 4294967291u},
        {"2^32 - 0.5 truncates before wrapping", TWO_POW_32 - 0.5, -1, 4294967295u},
        {"2^53 + 2 keeps its low bits", 9007199254740994.0, 2, 2},
        {"the largest double below 2^63 wraps", 9223372036854774784.0, -1024, 4294966272u},
        {"the smallest double above -2^63 wraps", -9223372036854774784.0, 1024, 1024},
        {"2^63 gives 0", 9223372036854775808.0, 0, 0},
        {"-2^63 - 2048 wraps", -9223372036854777856.0, -2048, 4294965248u},
        {"1e300 (a multiple of 2^32) gives 0 without overflow", 1e300, 0, 0},
        {"largest double gives 0 without overflow", std::numeric_limits<double>::max(), 0, 0},
        {"smallest subnormal gives 0", std::numeric_limits<double>::denorm_min(), 0, 0},
    };
    for (const IntegerCase& testCase : cases) {
        SCOPED_TRACE(testCase.behaviour);
        EXPECT_EQ(testCase.int32, toInt32(testCase.input));
        EXPECT_EQ(testCase.uint32, toUint32(testCase.input));
    }
}

struct ParseCase {
    const char* behaviour;
    std::string_view text;
    double expected;
};

// "0x10" gives 0 because the 0 is read and the x stops it. An exponent mark counts only with
// digits after it, so "2e+" stays 2. "-0" and a negative underflow keep the sign of zero, while an
// unsigned underflow gives +0. White space includes Unicode spaces and the byte order mark, but
// not between sign and digits.
TEST(NumberConversion, ParseFloatReadsTheLongestDecimalPrefix) {
    const ParseCase cases[] = {
        {"plain integer", "42", 42},
        {"unit suffix is ignored", "12px", 12},
        {"leading point", ".5", 0.5},
        {"exponent without digits is not part of the number", ".5e", 0.5},
        {"exponent with sign but no digits is ignored", "2e+", 2},
        {"exponent is read when digits follow", "1e5x", 100000},
        {"negative exponent", "25e-1", 2.5},
        {"capital exponent mark", "1E3", 1000},
        {"trailing point", "7.", 7},
        {"second point ends the number", "1.2.3", 1.2},
        {"leading zeros", "007.5", 7.5},
        {"negative sign", "-1.5", -1.5},
        {"plus sign", "+3", 3},
        {"negative zero keeps its sign", "-0", -0.0},
        {"ASCII white space is skipped", " \t\n\r\v\f8", 8},
        {"no-break space, BOM, ideographic and line separator are skipped",
         "\xC2\xA0\xEF\xBB\xBF\xE3\x80\x80\xE2\x80\xA8" "9", 9},
        {"Infinity", "Infinity", INF},
        {"signed Infinity with a suffix", "-Infinityx", -INF},
        {"Infinity is case sensitive", "infinity", NaN},
        {"no hexadecimal", "0x10", 0},
        {"no C library inf", "inf", NaN},
        {"no C library nan", "nan", NaN},
        {"empty text", "", NaN},
        {"only white space", "   ", NaN},
        {"lone point", ".", NaN},
        {"point then exponent", ".e5", NaN},
        {"sign without digits", "-", NaN},
        {"letters first", "px12", NaN},
        {"space between sign and digits", "- 1", NaN},
        {"overflow gives infinity", "1e400", INF},
        {"underflow gives zero", "1e-400", 0},
        {"huge exponent gives infinity", "1e99999999999999999999", INF},
        {"huge negative exponent gives zero", "-1e-99999999999999999999", -0.0},
        {"subnormals are kept", "5e-324", std::numeric_limits<double>::denorm_min()},
        {"correct rounding", "0.1", 0.1},
    };
    for (const ParseCase& testCase : cases) {
        expectSameNumber(testCase.expected, parseFloat(testCase.text),
                         std::string(testCase.behaviour) + " (\"" + std::string(testCase.text) + "\")");
    }
}

// The last text is 10^-401 scaled by 10^701, which gives 10^300. The expected 1e300 needs the 400
// leading zeros and the large exponent weighed together, since each alone is out of range.
TEST(NumberConversion, ParseFloatHandlesLiteralsBeyondTheDoubleRangeByDigitCount) {
    expectSameNumber(INF, parseFloat("1" + std::string(400, '0')), "400 integer digits overflow");
    expectSameNumber(0, parseFloat("0." + std::string(400, '0') + "1"), "400 leading fraction zeros underflow");
    expectSameNumber(1e300, parseFloat("0." + std::string(400, '0') + "1e701"), "exponent brings it back in range");
}

struct RadixCase {
    const char* behaviour;
    std::string_view text;
    int radix;
    double expected;
};

// Radix 0 means decimal unless a 0x or 0X prefix makes it 16. Radix 16 strips the prefix as well,
// while other radixes read its 0 and stop at the x. Digits ignore case, so "zZ" in radix 36 is 35
// * 36 + 35 = 1295, and "1012" in radix 2 stops after 101, which is 5.
TEST(NumberConversion, ParseIntReadsTheLongestDigitPrefixInTheRadix) {
    const RadixCase cases[] = {
        {"decimal by default", "42", 0, 42},
        {"unit suffix is ignored", "12px", 0, 12},
        {"fraction is cut off", "3.9", 0, 3},
        {"exponent is not read", "1e5", 0, 1},
        {"white space, sign and hex prefix", "  -0x1F", 0, -31},
        {"capital hex prefix", "0XfF", 0, 255},
        {"radix 16 strips the prefix too", "0x10", 16, 16},
        {"radix 16 without prefix", "ff", 16, 255},
        {"other radixes keep the prefix as digits", "0x10", 10, 0},
        {"radix 2 stops at a 2", "1012", 2, 5},
        {"radix 36 reads z", "zZ", 36, 35 * 36 + 35},
        {"radix 8", "777", 8, 511},
        {"radix 1 is refused", "1", 1, NaN},
        {"radix 37 is refused", "1", 37, NaN},
        {"negative radix is refused", "1", -10, NaN},
        {"hex prefix alone has no digits", "0x", 0, NaN},
        {"digit outside the radix first", "9", 8, NaN},
        {"empty text", "", 0, NaN},
        {"sign only", "+", 0, NaN},
        {"negative zero keeps its sign", "-0", 0, -0.0},
        {"no-break space is white space", "\xC2\xA0" "5", 0, 5},
        {"beyond 2^53 becomes a rounded double", "123456789012345678901234567890", 0, 1.2345678901234568e29},
    };
    for (const RadixCase& testCase : cases) {
        expectSameNumber(testCase.expected, parseInt(testCase.text, testCase.radix),
                         std::string(testCase.behaviour) + " (\"" + std::string(testCase.text) +
                             "\", radix " + std::to_string(testCase.radix) + ")");
    }
    // Called without a radix, so it reads as decimal; 400 nines lie far past the largest double.
    expectSameNumber(INF, parseInt(std::string(400, '9')), "400 decimal digits overflow to infinity");
}

// Unlike parseFloat, an empty or blank text gives 0, hexadecimal is accepted but only unsigned,
// and any trailing character other than white space makes the result NaN.
TEST(NumberConversion, ToNumberNeedsTheWholeTextToBeANumber) {
    const ParseCase cases[] = {
        {"empty text is 0", "", 0},
        {"blank text is 0", " \n\t", 0},
        {"surrounding white space is allowed", "  12.5\n", 12.5},
        {"trailing BOM is white space", "3\xEF\xBB\xBF", 3},
        {"hexadecimal", "0x1A", 26},
        {"capital hexadecimal", "0X1a", 26},
        {"signed hexadecimal is not a number", "-0x1A", NaN},
        {"hex prefix without digits", "0x", NaN},
        {"hex with a bad digit", "0x1G", NaN},
        {"Infinity", "Infinity", INF},
        {"signed Infinity", "-Infinity", -INF},
        {"negative zero", "-0", -0.0},
        {"trailing point", "5.", 5},
        {"leading point", ".5", 0.5},
        {"exponent", "1e3", 1000},
        {"unit suffix makes it NaN", "12px", NaN},
        {"dangling exponent makes it NaN", "1e", NaN},
        {"inner space makes it NaN", "1 2", NaN},
        {"lone point", ".", NaN},
        {"C library inf is not a number", "inf", NaN},
    };
    for (const ParseCase& testCase : cases) {
        expectSameNumber(testCase.expected, toNumber(testCase.text),
                         std::string(testCase.behaviour) + " (\"" + std::string(testCase.text) + "\")");
    }
}

struct FormatCase {
    double value;
    const char* expected;
};

// Plain decimal form covers magnitudes from 1e-6 up to below 1e21, and beyond either bound
// exponent form appears, with an explicit + for large exponents. 0.1 + 0.2 needs 17 digits because
// no shorter decimal reads back as that double.
TEST(NumberConversion, NumberToStringUsesShortestDigitsAndTheRuntimeExponentRule) {
    const FormatCase cases[] = {
        {NaN, "NaN"},
        {INF, "Infinity"},
        {-INF, "-Infinity"},
        {0.0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-42, "-42"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-1.5, "-1.5"},
        {123.456, "123.456"},
        {4294967295.0, "4294967295"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {1e21, "1e+21"},
        {1.5e21, "1.5e+21"},
        {1e-6, "0.000001"},
        {1.5e-6, "0.0000015"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {-1.5e-7, "-1.5e-7"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
    };
    for (const FormatCase& testCase : cases) {
        EXPECT_EQ(testCase.expected, numberToString(testCase.value)) << "formatting " << testCase.expected;
    }
}

TEST(NumberConversion, NumberToStringReadsBackToTheSameValue) {
    // 9007199254740993.0 cannot be held exactly, so the literal already holds a neighbouring
    // double, and that value is what must round-trip. Doubles near 1e21 are 131072 apart, so 1e21
    // + 262144 lies two steps above it.
    const double values[] = {0.1, 1.0 / 3, 2.0 / 3 * 1e-5, 1e21 + 65536 * 4, 9007199254740993.0, 5e-324, 1e308, 7.0e-10};
    for (const double value : values) {
        const std::string text = numberToString(value);
        EXPECT_EQ(value, parseFloat(text)) << "parseFloat(\"" << text << "\")";
        EXPECT_EQ(value, toNumber(text)) << "toNumber(\"" << text << "\")";
    }
}

}  // namespace
