/*
 * Exercises Json::parse, Json::errorOffset and Json::stringify over Value trees. Parsing keeps
 * members in text order and marks integers that fit in 32 bits as Int. Each malformed text listed,
 * including one nested past MAX_DEPTH, raises one fixed SyntaxError, while errorOffset locates the
 * first byte that cannot belong to JSON. Stringifying follows the script runtime's number and
 * escape rules and refuses cycles with a TypeError, and parsing then stringifying gives back the
 * same text.
 */
#include "platform/util/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/util/Error.h"
#include "platform/util/SyntaxError.h"
#include "support/ManyMembers.h"

namespace {

using platform::Json;
using platform::Value;
using namespace std::string_literals;

TEST(JsonTest, ParsesIntoValuesKeepingMemberOrder) {
    const Value value = Json::parse(R"({"zeta":1,"alpha":[true,false,null,1.5,"\u00e9\n"],"mid":{"x":-2147483648}})");
    ASSERT_TRUE(value.isObject());
    // properties() is a list of name and value pairs in text order, so zeta stays first though it
    // sorts last.
    const auto& properties = value.asObject().properties();
    ASSERT_EQ(properties.size(), 3u);
    EXPECT_EQ(properties[0].first, "zeta");
    EXPECT_EQ(properties[1].first, "alpha");
    EXPECT_EQ(properties[2].first, "mid");
    const Value& alpha = value["alpha"];
    ASSERT_TRUE(alpha.isArray());
    ASSERT_EQ(alpha.asArray().size(), 5u);
    EXPECT_EQ(alpha[0], Value(true));
    EXPECT_EQ(alpha[1], Value(false));
    EXPECT_TRUE(alpha[2].isNull());
    EXPECT_EQ(alpha[3], Value(1.5));
    EXPECT_EQ(alpha[4], Value("\xC3\xA9\n"));
    EXPECT_TRUE(value["mid"]["x"].isInt());
    // It is written as -2147483647 - 1 because the literal 2147483648 does not fit in int before
    // negation. The parsed value is the lowest 32-bit integer, so it stays Int.
    EXPECT_EQ(value["mid"]["x"].toInt(), -2147483647 - 1);
}

TEST(JsonTest, NumbersAndDetails) {
    struct Case {
        const char* text;
        Value::Kind kind;
        double number;
    };
    // Int depends on form as well as range: 2147483648 is one past the 32-bit maximum, and 1e2
    // stays Number though 100 would fit. A leading byte order mark and surrounding spaces are
    // skipped.
    const Case cases[] = {
        {"2147483647", Value::Kind::Int, 2147483647.0},
        {"2147483648", Value::Kind::Number, 2147483648.0},
        {"18446744073709551616", Value::Kind::Number, 18446744073709551616.0},
        {"-12", Value::Kind::Int, -12.0},
        {"1e2", Value::Kind::Number, 100.0},
        {"\xEF\xBB\xBF 7 ", Value::Kind::Int, 7.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        const Value value = Json::parse(test.text);
        EXPECT_EQ(value.kind(), test.kind);
        EXPECT_EQ(value.toNumber(), test.number);
    }
    const Value repeated = Json::parse(R"({"a":1,"b":2,"a":3})");
    ASSERT_EQ(repeated.asObject().size(), 2u);
    EXPECT_EQ(repeated.asObject().properties()[0].first, "a") << "a repeated name keeps its first place";
    EXPECT_EQ(repeated["a"].toInt(), 3) << "and takes its last value";
    EXPECT_EQ(Json::parse("\"x\"").asString(), "x") << "a lone value is JSON too";
}

TEST(JsonTest, MalformedTextRaisesTheRuntimesSyntaxError) {
    // The s suffix makes std::string keep the NUL and the bytes after it. Built from a plain
    // literal, the text would stop at the NUL, and several of these cases would then be valid
    // JSON.
    const std::vector<std::string> malformed = {
        "",          "   ",         "{",           "[1,]",           "{'a':1}",        "{\"a\" 1}",  "01",
        "1 2",       "[1]x",        "NaN",         "undefined",      "\"\x01\"",       "\"\xFF\"",   "{\"a\":1,}",
        "// c\n{}",  "\"\\x41\"",   "tru",         "{} {}",          "1\0"s,           "[1] \0"s,
        "{\"code\":1,\"server_version\":6}\0garbage"s,
        std::string(Json::MAX_DEPTH + 1, '[') + std::string(Json::MAX_DEPTH + 1, ']')};
    for (const std::string& text : malformed) {
        SCOPED_TRACE(text);
        try {
            Json::parse(text);
            ADD_FAILURE() << "parsed malformed text";
        } catch (const platform::SyntaxError& error) {
            // Each kind of malformation gives this one message and ID with no position;
            // errorOffset supplies the position.
            EXPECT_STREQ(error.what(), "Error #1132: Invalid JSON parse input.");
            EXPECT_EQ(error.errorID(), 1132);
            EXPECT_STREQ(error.name(), "SyntaxError");
        }
    }
    // Exactly MAX_DEPTH levels, one fewer than in the last malformed case.
    const std::string deepest = std::string(Json::MAX_DEPTH, '[') + std::string(Json::MAX_DEPTH, ']');
    EXPECT_NO_THROW(Json::parse(deepest)) << "nesting up to the limit is fine";
}

// errorOffset points at the first byte that no JSON text could hold there (a NUL byte too), or at
// the end of a text that ends too soon; text that parses, or nests too deep, gives none.
TEST(JsonTest, ErrorOffsetPointsAtTheByteWhereTheTextStopsBeingJson) {
    const std::string tooDeep = std::string(Json::MAX_DEPTH + 1, '[') + std::string(Json::MAX_DEPTH + 1, ']');
    // Offsets count bytes from the start, a byte order mark included. In "nuts", "nu" could still
    // begin null but the t at 2 cannot. In {"a" 1} the 1 stands at 5 where a colon must. {"a":1
    // ends too soon, so its offset is its length, 6.
    const struct {
        std::string text;
        std::optional<std::size_t> offset;
    } cases[] = {
        {"x", 0},
        {"nuts", 2},
        {"{\"a\" 1}", 5},
        {"[1,]", 3},
        {"{} {}", 3},
        {"\xEF\xBB\xBF[\n\xC3\xA9]", 5},
        {"\"\xFF\"", 1},
        {"{\"a\":1", 6},
        {"", 0},
        {"[1]\0"s, 3},
        {"[1\0]"s, 2},
        {"{\"a\":1}", std::nullopt},
        {tooDeep, std::nullopt},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.text.size() > 40 ? "nested too deep" : example.text);
        EXPECT_EQ(Json::errorOffset(example.text), example.offset);
    }
}

TEST(JsonTest, ObjectsOfManyMembersKeepTextOrderAndTheLastValueOfARepeatedName) {
    for (const std::size_t count : {10u, 1000u, 50000u}) {
        SCOPED_TRACE(count);
        std::string text = "{";
        for (std::size_t index = 0; index < count; ++index) {
            text += '"' + testsupport::manyMemberName(index) + "\":" + std::to_string(index) + ',';
        }
        for (const std::size_t index : testsupport::repeatedMembers(count)) {
            text += '"' + testsupport::manyMemberName(index) + "\":\"last\",";
        }
        // Every member ends with a comma, and count is never 0, so there is always a final comma
        // to turn into the closing brace.
        text.back() = '}';
        EXPECT_TRUE(testsupport::holdsManyMembers(Json::parse(text), count));
    }
}

TEST(JsonTest, StringifiesAsTheScriptRuntime) {
    struct Case {
        const char* name;
        Value value;
        const char* json;
    };
    const Case cases[] = {
        {"scalars", Value::array({Value(true), Value::null(), Value(-3), Value(0.1), Value(1e21), Value(-0.0)}),
         "[true,null,-3,0.1,1e+21,0]"},
        {"non-finite and undefined",
         Value::array({Value(std::nan("")), Value(std::numeric_limits<double>::infinity()), Value::undefined()}),
         "[null,null,null]"},
        {"member order, undefined members left out",
         Value::object({{"b", Value(1)}, {"skip", Value::undefined()}, {"a", Value::object()}}), R"({"b":1,"a":{}})"},
        {"escapes", Value("q\"b\\s/\b\f\n\r\t\x01\x1F\xC3\xA9"), R"("q\"b\\s/\b\f\n\r\t\u0001\u001f)" "\xC3\xA9\""},
        {"bytes", Value::bytes({1, 2}), "{}"},
        {"undefined itself", Value::undefined(), "null"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(Json::stringify(test.value), test.json);
    }
}

TEST(JsonTest, RefusesCyclesButNotSharedValues) {
    const Value shared = Value::array({Value(1)});
    // The same array placed twice is no cycle, and it is written out in both places.
    EXPECT_EQ(Json::stringify(Value::array({shared, shared})), "[[1],[1]]");

    const Value cyclic = Value::object();
    // The array holds cyclic itself, so the object reaches itself through inner.
    cyclic.asObject().set("inner", Value::array({cyclic}));
    try {
        Json::stringify(cyclic);
        ADD_FAILURE() << "a cycle was written";
    } catch (const platform::TypeError& error) {
        EXPECT_STREQ(error.what(), "Error #1129: Cyclic structure cannot be converted to JSON string.");
        EXPECT_EQ(error.errorID(), 1129);
    }
    // Breaks the cycle before cyclic goes out of scope.
    cyclic.asObject().remove("inner");
}

TEST(JsonTest, RoundTripsThroughText) {
    const std::string text = R"({"name":"Quartz \"Meadow\"","scores":[1,2.5,-1e-7],"nested":{"ok":true,"none":null}})";
    // The exact text comes back, so member order, escaped quotes and the short form of -1e-7 all
    // survive the trip.
    EXPECT_EQ(Json::stringify(Json::parse(text)), text);
}

}  // namespace
