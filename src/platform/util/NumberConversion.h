#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Conversions between the script runtime's Number (a double), its int and uint types and text,
// with the runtime's rules. Every double-to-integer conversion in the system goes through
// toInt32 / toUint32, so NaN, infinities and huge values never reach a C++ cast.
// Text is UTF-8; "white space" below is the runtime's set: tab, vertical tab, form feed, space,
// line feed, carriage return, no-break space, byte order mark, U+2028, U+2029 and the Unicode
// space separators. Nothing here depends on the C locale.
namespace platform {

// The runtime's int(): NaN and ±infinity give 0; otherwise the value is truncated toward zero
// and wrapped modulo 2^32 into -2147483648..2147483647 (2^31 gives -2147483648).
int32_t toInt32(double value) noexcept;

// The runtime's uint(): as toInt32, wrapped into 0..4294967295 (-1 gives 4294967295).
uint32_t toUint32(double value) noexcept;

// a + b held at -2147483648 or 2147483647 where it would leave the int range, for counters that
// must stop at their largest value instead of wrapping.
int32_t addSaturated(int32_t a, int32_t b) noexcept;

// The runtime's parseFloat: skips leading white space, then reads the longest prefix that is a
// decimal number ("-1.5e3", ".5", "7."; an exponent counts only when digits follow it) or
// "Infinity" with an optional sign. Anything after the prefix is ignored ("12px" gives 12).
// NaN when there is no such prefix. Hexadecimal is not read ("0x10" gives 0).
double parseFloat(std::string_view text) noexcept;

// The runtime's parseInt: skips leading white space, reads an optional sign, then the longest
// prefix of digits in `radix` (2..36; letters in either case). Radix 0 means 10, or 16 when the
// digits begin with "0x" / "0X"; radix 16 also skips that prefix. NaN when the radix is outside
// 2..36 (and not 0) or no digit follows. Values beyond 2^53 are approximated as doubles.
double parseInt(std::string_view text, int radix = 0) noexcept;

// The runtime's Number-to-text conversion in base 10: "NaN", "Infinity", "-Infinity", "0" for
// both zeros, integers without a fraction ("42"), otherwise the shortest digits that read back as
// the same double; exponent form ("1e+21", "1.5e-7") for values of 1e21 and above or below 1e-6.
std::string numberToString(double value);

// The runtime's Number(text): the whole text, less white space at both ends, must be a decimal
// number, "Infinity" with an optional sign, or an unsigned hexadecimal integer "0x1A" / "0X1a";
// an empty or all-blank text gives 0; anything else gives NaN.
double toNumber(std::string_view text) noexcept;

}  // namespace platform
