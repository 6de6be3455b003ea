// Feeds arbitrary text to the number parsers and checks that every finite number they produce, and
// every finite double spelled by the input's first eight bytes, is written by numberToString in a
// form that reads back to the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/util/NumberConversion.h"

namespace {

void fail(const char* what, double value, const std::string& text) {
    std::fprintf(stderr, "%s: %.17g written as \"%s\"\n", what, value, text.c_str());
    std::abort();
}

void checkRoundTrip(double value) {
    if (!std::isfinite(value)) {
        return;
    }
    const std::string text = platform::numberToString(value);
    if (platform::parseFloat(text) != value) {
        fail("parseFloat does not read back numberToString", value, text);
    }
    if (platform::toNumber(text) != value) {
        fail("toNumber does not read back numberToString", value, text);
    }
}

void checkIntegerConversions(double value) {
    const int32_t signedValue = platform::toInt32(value);
    if (signedValue != static_cast<int32_t>(platform::toUint32(value))) {
        fail("toInt32 and toUint32 disagree", value, std::to_string(signedValue));
    }
    if (std::fabs(value) < 2147483648.0 && signedValue != static_cast<int32_t>(value)) {
        fail("toInt32 does not truncate an in-range value", value, std::to_string(signedValue));
    }
}

void checkNumber(double value) {
    checkRoundTrip(value);
    checkIntegerConversions(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkNumber(platform::parseFloat(text));
    checkNumber(platform::toNumber(text));
    checkNumber(platform::parseInt(text));
    if (size > 0) {
        // Radixes from -2 to 37, so the refused ones are tried too.
        checkNumber(platform::parseInt(text.substr(1), static_cast<int>(data[0] % 40) - 2));
    }
    if (size >= sizeof(double)) {
        double bits = 0;
        std::memcpy(&bits, data, sizeof bits);
        checkNumber(bits);
    }
    return 0;
}
