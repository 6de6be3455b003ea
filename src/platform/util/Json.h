#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/util/Value.h"

namespace platform {

// JSON text to and from Values, as the script runtime's JSON.parse and JSON.stringify.
class Json {
public:
    static constexpr int INVALID_INPUT_ID = 1132;
    static constexpr int CYCLIC_STRUCTURE_ID = 1129;
    // Deeper nesting is refused rather than risking the stack.
    static constexpr std::size_t MAX_DEPTH = 512;

    Json() = delete;

    // Parses UTF-8 text (a leading byte-order mark is skipped): objects keep their members in text
    // order (a repeated name keeps its first place and its last value), whole numbers within int's
    // range become ints, other numbers Numbers. Throws SyntaxError "Error #1132: Invalid JSON parse
    // input." for anything else, including any byte after the value other than white space (a NUL
    // byte too) and nesting deeper than MAX_DEPTH.
    static Value parse(std::string_view text);
    // Where parse(text) fails, for a message that points at it: the offset of the first byte that
    // no JSON text could hold there (the text's size when the text ends too soon). None when the
    // text parses, or when the first thing wrong with it is nesting deeper than MAX_DEPTH.
    static std::optional<std::size_t> errorOffset(std::string_view text);

    // Writes a value without white space. Object members keep their order; members whose value is
    // undefined are left out, undefined array elements and non-finite numbers are written as null,
    // as is an undefined value itself; bytes and native references become {}. Throws TypeError
    // "Error #1129: Cyclic structure cannot be converted to JSON string." for an array or object
    // that contains itself.
    static std::string stringify(const Value& value);
};

}  // namespace platform
