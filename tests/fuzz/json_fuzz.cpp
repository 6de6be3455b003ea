// Feeds arbitrary bytes to the JSON parser. Text it accepts must be written back as JSON that
// parses again to a value written the same way; text it refuses must raise its syntax error and
// nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/util/Json.h"
#include "platform/util/SyntaxError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::Value value;
    try {
        value = platform::Json::parse(text);
    } catch (const platform::SyntaxError&) {
        return 0;
    }
    const std::string written = platform::Json::stringify(value);
    std::string rewritten;
    try {
        rewritten = platform::Json::stringify(platform::Json::parse(written));
    } catch (const platform::SyntaxError&) {
        std::fprintf(stderr, "written JSON does not parse: %s\n", written.c_str());
        std::abort();
    }
    if (rewritten != written) {
        std::fprintf(stderr, "JSON changed on its way back:\n%s\n%s\n", written.c_str(), rewritten.c_str());
        std::abort();
    }
    return 0;
}
