/*
 * Reads JSON text into Value trees and writes Values back as compact JSON. Parsing runs nlohmann's
 * SAX parser over a builder that keeps object members in text order, limits nesting and records
 * where the text failed. parse() turns any failure into SyntaxError #1132, while errorOffset()
 * reports the failing byte instead. stringify() does its own string escaping and throws TypeError
 * #1129 when an array or object contains itself.
 */
#include "platform/util/Json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"
#include "platform/util/SyntaxError.h"

namespace platform {

namespace {

[[noreturn]] void throwInvalidInput() {
    throw SyntaxError("Error #1132: Invalid JSON parse input.", Json::INVALID_INPUT_ID);
}

// Builds a Value from the parser's events, keeping object members in text order.
class ValueBuilder {
public:
    using number_integer_t = std::int64_t;
    using number_unsigned_t = std::uint64_t;
    using number_float_t = double;
    using string_t = std::string;
    using binary_t = nlohmann::json::binary_t;

    // Each SAX callback returns true to continue; false stops the parse and makes sax_parse()
    // return false.
    bool null() { return add(Value::null()); }
    bool boolean(bool flag) { return add(Value(flag)); }
    bool number_integer(number_integer_t number) { return add(Value(number)); }
    bool number_unsigned(number_unsigned_t number) { return add(Value(number)); }
    bool number_float(number_float_t number, const string_t&) { return add(Value(number)); }
    bool string(string_t& text) { return add(Value(std::move(text))); }
    bool binary(binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Value::object()); }
    // The name waits on the innermost open object until add() stores its value under it.
    bool key(string_t& name) {
        mOpen.back().key = std::move(name);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value::array()); }
    bool end_array() { return close(); }
    // The parser counts the byte it fails at as read, so its position is one past that byte.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
        // The position, one past the failing byte, is moved back onto that byte.
        failAt(position - 1);
        return false;
    }
    void failAt(std::size_t offset) { mErrorOffset = offset; }

    Value take() { return std::move(mResult); }
    std::optional<std::size_t> errorOffset() const { return mErrorOffset; }

private:
    struct Container {
        Value value;
        std::string key;
    };

    // A value outside every container becomes the result; inside one it is appended to an array or
    // set under the pending key of an object.
    bool add(Value value) {
        if (mOpen.empty()) {
            mResult = std::move(value);
            return true;
        }
        Container& parent = mOpen.back();
        if (parent.value.isArray()) {
            parent.value.asArray().push_back(std::move(value));
        } else {
            parent.value.asObject().set(parent.key, std::move(value));
        }
        return true;
    }

    bool open(Value container) {
        // At MAX_DEPTH open containers a further one stops the parse. No parse_error follows, so
        // no error offset is recorded for it.
        if (mOpen.size() >= Json::MAX_DEPTH) return false;
        add(container);
        mOpen.push_back(Container{std::move(container), {}});
        return true;
    }

    bool close() {
        // The parent got the container when it was opened, so closing only drops it from the open
        // stack.
        mOpen.pop_back();
        return true;
    }

    std::vector<Container> mOpen;
    Value mResult;
    std::optional<std::size_t> mErrorOffset;
};

// Parses the text into the builder; false when it is not JSON. The parser takes a NUL byte for the
// end of the text and would accept whatever follows it. No JSON text holds one (in a string it
// must be escaped), so only the text before the first NUL byte is given to the parser, and a text
// that gets to a NUL byte fails there.
bool parseInto(std::string_view text, ValueBuilder& builder) {
    // With no NUL, find() returns npos and the whole text is parsed. For "[1]\0x" only "[1]" is
    // parsed, and the failure is placed at offset 3.
    const std::string_view beforeNul = text.substr(0, text.find('\0'));
    if (!nlohmann::json::sax_parse(beforeNul.begin(), beforeNul.end(), &builder)) return false;
    if (beforeNul.size() == text.size()) return true;
    builder.failAt(beforeNul.size());
    return false;
}

void writeString(std::string_view text, std::string& out) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    for (const char character : text) {
        const auto code = static_cast<unsigned char>(character);
        switch (character) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (code < 0x20) {
                    out += "\\u00";
                    out += HEX[code >> 4];
                    out += HEX[code & 0x0F];
                } else {
                    out += character;
                }
        }
    }
    out += '"';
}

// Writes values depth first, remembering the arrays and objects being written to spot cycles.
class Writer {
public:
    std::string write(const Value& value) {
        writeValue(value);
        // The output is moved out, so each Writer serves one write; stringify() makes a fresh one
        // per call.
        return std::move(mOut);
    }

private:
    void writeValue(const Value& value) {
        switch (value.kind()) {
            // Undefined is written as null here, at the top level and in arrays; undefined object
            // members are skipped in writeObject().
            case Value::Kind::Undefined:
            case Value::Kind::Null: mOut += "null"; break;
            case Value::Kind::Boolean: mOut += value.asBoolean() ? "true" : "false"; break;
            case Value::Kind::Int: mOut += std::to_string(value.toInt()); break;
            // NaN and infinities have no JSON form and are written as null.
            case Value::Kind::Number: writeNumber(value.toNumber()); break;
            case Value::Kind::String: writeString(value.asString(), mOut); break;
            case Value::Kind::Array: writeArray(value.asArray()); break;
            case Value::Kind::Object: writeObject(value.asObject()); break;
            // Byte arrays and references are written as empty objects.
            case Value::Kind::Bytes:
            case Value::Kind::Reference: mOut += "{}"; break;
        }
    }

    void writeNumber(double number) { mOut += std::isfinite(number) ? numberToString(number) : "null"; }

    void writeArray(const ValueArray& array) {
        enter(&array);
        mOut += '[';
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (i > 0) mOut += ',';
            writeValue(array[i]);
        }
        mOut += ']';
        mActive.pop_back();
    }

    void writeObject(const ValueObject& object) {
        enter(&object);
        mOut += '{';
        bool first = true;
        for (const auto& [name, member] : object.properties()) {
            if (member.isUndefined()) continue;
            if (!first) mOut += ',';
            first = false;
            writeString(name, mOut);
            mOut += ':';
            writeValue(member);
        }
        mOut += '}';
        mActive.pop_back();
    }

    void enter(const void* container) {
        // Only the containers on the path being written are on the stack, so one shared twice side
        // by side is written twice, while one inside itself throws.
        if (std::find(mActive.begin(), mActive.end(), container) != mActive.end()) {
            throw TypeError("Error #1129: Cyclic structure cannot be converted to JSON string.",
                            Json::CYCLIC_STRUCTURE_ID);
        }
        mActive.push_back(container);
    }

    std::string mOut;
    std::vector<const void*> mActive;
};

}  // namespace

Value Json::parse(std::string_view text) {
    ValueBuilder builder;
    // Any failure, at a NUL byte or past the depth limit included, throws the same SyntaxError.
    if (!parseInto(text, builder)) throwInvalidInput();
    return builder.take();
}

std::optional<std::size_t> Json::errorOffset(std::string_view text) {
    ValueBuilder builder;
    if (parseInto(text, builder)) return std::nullopt;
    // Valid text gives no offset; text that failed without a recorded offset, as past the depth
    // limit, gives none either.
    return builder.errorOffset();
}

std::string Json::stringify(const Value& value) {
    return Writer().write(value);
}

}  // namespace platform
