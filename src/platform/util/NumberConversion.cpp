#include "platform/util/NumberConversion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <system_error>

namespace platform {

namespace {

constexpr double TWO_POW_32 = 4294967296.0;
constexpr double TWO_POW_63 = 9223372036854775808.0;
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double POSITIVE_INFINITY = std::numeric_limits<double>::infinity();
constexpr std::string_view INFINITY_TEXT = "Infinity";

// UTF-8 forms of the white space characters above U+007F: no-break space, the space separators
// U+1680, U+2000..U+200A, U+202F, U+205F, U+3000, the line and paragraph separators and the BOM.
constexpr std::array<std::string_view, 19> MULTI_BYTE_WHITE_SPACE = {
    "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
    "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87",
    "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
    "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80", "\xEF\xBB\xBF",
};

// Byte length of the white space character at the start of `text`, 0 when there is none.
std::size_t whiteSpaceLength(std::string_view text) noexcept {
    if (text.empty()) {
        return 0;
    }
    const char lead = text.front();
    if (lead == ' ' || (lead >= '\t' && lead <= '\r')) {
        return 1;
    }
    for (const std::string_view character : MULTI_BYTE_WHITE_SPACE) {
        if (text.starts_with(character)) {
            return character.size();
        }
    }
    return 0;
}

std::string_view skipWhiteSpace(std::string_view text) noexcept {
    for (std::size_t length = whiteSpaceLength(text); length != 0; length = whiteSpaceLength(text)) {
        text.remove_prefix(length);
    }
    return text;
}

// Removes a leading "+" or "-" from `text`; true when it was "-".
bool takeSign(std::string_view& text) noexcept {
    if (text.empty() || (text.front() != '+' && text.front() != '-')) {
        return false;
    }
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    return negative;
}

bool isDecimalDigit(char character) noexcept {
    return character >= '0' && character <= '9';
}

std::size_t decimalDigitsLength(std::string_view text, std::size_t from) noexcept {
    std::size_t end = from;
    while (end < text.size() && isDecimalDigit(text[end])) {
        ++end;
    }
    return end - from;
}

// Length of the longest prefix of `text` that is an unsigned decimal number: digits with at most
// one point and at least one digit, then an exponent only when it has digits. 0 when none.
std::size_t decimalLiteralLength(std::string_view text) noexcept {
    std::size_t length = decimalDigitsLength(text, 0);
    std::size_t mantissaDigits = length;
    if (length < text.size() && text[length] == '.') {
        const std::size_t fractionDigits = decimalDigitsLength(text, length + 1);
        mantissaDigits += fractionDigits;
        length += 1 + fractionDigits;
    }
    if (mantissaDigits == 0) {
        return 0;
    }
    if (length < text.size() && (text[length] == 'e' || text[length] == 'E')) {
        std::size_t exponentStart = length + 1;
        if (exponentStart < text.size() && (text[exponentStart] == '+' || text[exponentStart] == '-')) {
            ++exponentStart;
        }
        const std::size_t exponentDigits = decimalDigitsLength(text, exponentStart);
        if (exponentDigits != 0) {
            length = exponentStart + exponentDigits;
        }
    }
    return length;
}

// Rough decimal order of magnitude of a non-zero decimal literal, saturated far beyond the double
// range. Only its sign is used: it is positive for literals too large for a double and negative
// for those too small.
long long decimalMagnitude(std::string_view literal) noexcept {
    constexpr long long SATURATION = 1'000'000;
    long long digitExponent = 0;
    bool inFraction = false;
    bool seenNonZero = false;
    std::size_t position = 0;
    for (; position < literal.size() && literal[position] != 'e' && literal[position] != 'E'; ++position) {
        const char character = literal[position];
        if (character == '.') {
            inFraction = true;
        } else if (!inFraction && (seenNonZero || character != '0')) {
            seenNonZero = true;
            digitExponent = std::min(digitExponent + 1, SATURATION);
        } else if (inFraction && !seenNonZero) {
            digitExponent = std::max(digitExponent - 1, -SATURATION);
            seenNonZero = character != '0';
        }
    }
    if (position == literal.size()) {
        return digitExponent;
    }
    std::string_view exponentText = literal.substr(position + 1);
    const bool negativeExponent = takeSign(exponentText);
    long long exponent = 0;
    for (const char digit : exponentText) {
        exponent = std::min(exponent * 10 + (digit - '0'), SATURATION);
    }
    return digitExponent + (negativeExponent ? -exponent : exponent);
}

// The double nearest to an unsigned decimal literal (as found by decimalLiteralLength).
double readUnsignedDecimal(std::string_view literal) noexcept {
    double value = 0;
    const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (error == std::errc::result_out_of_range) {
        return decimalMagnitude(literal) > 0 ? POSITIVE_INFINITY : 0.0;
    }
    return value;
}

struct NumberPrefix {
    double value;
    std::size_t length;
};

// Reads an optionally signed decimal number or "Infinity" from the start of `text`.
std::optional<NumberPrefix> readSignedDecimal(std::string_view text) noexcept {
    std::string_view rest = text;
    const bool negative = takeSign(rest);
    const std::size_t signLength = text.size() - rest.size();
    double magnitude = POSITIVE_INFINITY;
    std::size_t length = INFINITY_TEXT.size();
    if (!rest.starts_with(INFINITY_TEXT)) {
        length = decimalLiteralLength(rest);
        if (length == 0) {
            return std::nullopt;
        }
        magnitude = readUnsignedDecimal(rest.substr(0, length));
    }
    return NumberPrefix{negative ? -magnitude : magnitude, signLength + length};
}

// Value of a digit in bases up to 36 ("a"/"A" is 10); 36 for anything that is not a digit.
int digitValue(char character) noexcept {
    if (isDecimalDigit(character)) {
        return character - '0';
    }
    if (character >= 'a' && character <= 'z') {
        return character - 'a' + 10;
    }
    if (character >= 'A' && character <= 'Z') {
        return character - 'A' + 10;
    }
    return 36;
}

std::size_t digitPrefixLength(std::string_view text, int radix) noexcept {
    std::size_t length = 0;
    while (length < text.size() && digitValue(text[length]) < radix) {
        ++length;
    }
    return length;
}

double accumulateDigits(std::string_view digits, int radix) noexcept {
    double value = 0;
    for (const char digit : digits) {
        value = value * radix + digitValue(digit);
    }
    return value;
}

bool hasHexPrefix(std::string_view text) noexcept {
    return text.starts_with("0x") || text.starts_with("0X");
}

// Reads "0x" / "0X" and at least one hexadecimal digit from the start of `text`.
std::optional<NumberPrefix> readHexInteger(std::string_view text) noexcept {
    const std::string_view digits = text.substr(2);
    const std::size_t digitCount = digitPrefixLength(digits, 16);
    if (digitCount == 0) {
        return std::nullopt;
    }
    return NumberPrefix{accumulateDigits(digits.substr(0, digitCount), 16), 2 + digitCount};
}

// Writes a positive finite value from its shortest round-trip digits and the decimal exponent
// `pointPosition` (the value is 0.digits × 10^pointPosition), choosing plain or exponent form
// as the runtime does.
std::string formatDecimal(const std::string& digits, int pointPosition) {
    const int digitCount = static_cast<int>(digits.size());
    if (digitCount <= pointPosition && pointPosition <= 21) {
        return digits + std::string(static_cast<std::size_t>(pointPosition - digitCount), '0');
    }
    if (0 < pointPosition && pointPosition <= 21) {
        const auto split = static_cast<std::size_t>(pointPosition);
        return digits.substr(0, split) + "." + digits.substr(split);
    }
    if (-6 < pointPosition && pointPosition <= 0) {
        return "0." + std::string(static_cast<std::size_t>(-pointPosition), '0') + digits;
    }
    const int exponent = pointPosition - 1;
    std::string text = digits.substr(0, 1);
    if (digitCount > 1) {
        text += "." + digits.substr(1);
    }
    return text + (exponent < 0 ? "e-" : "e+") + std::to_string(exponent < 0 ? -exponent : exponent);
}

}  // namespace

int32_t toInt32(double value) noexcept {
    return static_cast<int32_t>(toUint32(value));
}

uint32_t toUint32(double value) noexcept {
    // Within the 64-bit range the cast truncates toward zero and the conversion to 32 bits wraps
    // modulo 2^32, which is the rule itself; only values outside it (NaN and infinities among them)
    // need the general form.
    if (std::fabs(value) < TWO_POW_63) {
        return static_cast<uint32_t>(static_cast<int64_t>(value));
    }
    if (!std::isfinite(value)) {
        return 0;
    }
    double wrapped = std::fmod(std::trunc(value), TWO_POW_32);
    if (wrapped < 0) {
        wrapped += TWO_POW_32;
    }
    return static_cast<uint32_t>(wrapped);
}

int32_t addSaturated(int32_t a, int32_t b) noexcept {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

double parseFloat(std::string_view text) noexcept {
    const std::optional<NumberPrefix> number = readSignedDecimal(skipWhiteSpace(text));
    return number ? number->value : NOT_A_NUMBER;
}

double parseInt(std::string_view text, int radix) noexcept {
    std::string_view rest = skipWhiteSpace(text);
    const bool negative = takeSign(rest);
    if (radix != 0 && (radix < 2 || radix > 36)) {
        return NOT_A_NUMBER;
    }
    if ((radix == 0 || radix == 16) && hasHexPrefix(rest)) {
        rest.remove_prefix(2);
        radix = 16;
    }
    if (radix == 0) {
        radix = 10;
    }
    const std::string_view digits = rest.substr(0, digitPrefixLength(rest, radix));
    if (digits.empty()) {
        return NOT_A_NUMBER;
    }
    // Base 10 goes through the correctly rounded decimal reader; other bases accumulate.
    const double magnitude = radix == 10 ? readUnsignedDecimal(digits) : accumulateDigits(digits, radix);
    return negative ? -magnitude : magnitude;
}

std::string numberToString(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (value == 0) {
        return "0";
    }
    if (value < 0) {
        return "-" + numberToString(-value);
    }
    if (std::isinf(value)) {
        return std::string(INFINITY_TEXT);
    }
    // Shortest round-trip digits in the form "d.ddde+XX" (or "de-XX" for a single digit).
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::scientific).ptr;
    const std::string_view scientific(buffer.data(), static_cast<std::size_t>(written - buffer.data()));
    const std::size_t exponentMark = scientific.find('e');
    std::string digits(1, scientific.front());
    if (exponentMark > 1) {
        digits += scientific.substr(2, exponentMark - 2);
    }
    int exponent = 0;
    std::from_chars(scientific.data() + exponentMark + 2, written, exponent);
    if (scientific[exponentMark + 1] == '-') {
        exponent = -exponent;
    }
    return formatDecimal(digits, exponent + 1);
}

double toNumber(std::string_view text) noexcept {
    const std::string_view rest = skipWhiteSpace(text);
    if (rest.empty()) {
        return 0;
    }
    const std::optional<NumberPrefix> number = hasHexPrefix(rest) ? readHexInteger(rest) : readSignedDecimal(rest);
    if (!number || !skipWhiteSpace(rest.substr(number->length)).empty()) {
        return NOT_A_NUMBER;
    }
    return number->value;
}

}  // namespace platform
