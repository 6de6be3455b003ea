/*
 * Tests the AMF3 writer and reader against hand-built byte sequences. Golden values must encode
 * and decode byte for byte, and the writer must pick integer or double encoding by value. The
 * reader must take forms other encoders write and keep member order and the last value in large
 * objects. Malformed, truncated, cyclic, too deep or too expanding input must raise an Amf3Error
 * that carries the failing offset. Sequences are put together with bytes() from Piece values, and
 * results are compared as hex and describe() text, so a failure shows readable bytes and value
 * kinds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/Amf3Error.h"
#include "platform/fs/Amf3Reader.h"
#include "platform/fs/Amf3Writer.h"
#include "platform/util/Error.h"
#include "platform/util/NumberConversion.h"
#include "platform/util/Value.h"
#include "support/ManyMembers.h"

namespace {

using platform::Amf3Reader;
using platform::Amf3Writer;
using platform::Bytes;
using platform::Value;

// Bytes from a mix of byte values and texts, as the tables read best.
struct Piece {
    // An int becomes one byte, so a value above 0xff keeps only its low eight bits.
    Piece(int byte) : bytes{static_cast<std::uint8_t>(byte)} {}
    // A text adds its characters without the terminating zero, so "ab" adds two bytes.
    Piece(const char* text) : bytes(text, text + std::char_traits<char>::length(text)) {}
    Bytes bytes;
};

// Joins the pieces in order; bytes({0x06, "ab"}) gives three bytes.
Bytes bytes(std::initializer_list<Piece> pieces) {
    Bytes all;
    for (const Piece& piece : pieces) all.insert(all.end(), piece.bytes.begin(), piece.bytes.end());
    return all;
}

// Two lowercase hex digits per byte, separated by single spaces: {0x0a, 0xff} gives "0a ff", and
// no bytes give no text.
std::string hex(const Bytes& data) {
    std::string text;
    for (const std::uint8_t byte : data) {
        constexpr const char* DIGITS = "0123456789abcdef";
        if (!text.empty()) text += ' ';
        text += DIGITS[byte >> 4];
        text += DIGITS[byte & 0xF];
    }
    return text;
}

// The value with its kinds spelled out, so that an int read as a double shows.
std::string describe(const Value& value) {
    // Recurses into arrays and objects and ends every element with a comma, so an array holding
    // the int 1 reads "[int 1,]".
    switch (value.kind()) {
    case Value::Kind::Int: return "int " + value.toString();
    case Value::Kind::Number: return "double " + platform::numberToString(value.toNumber());
    case Value::Kind::String: return '"' + value.asString() + '"';
    case Value::Kind::Array: {
        std::string text = "[";
        for (const Value& element : value.asArray()) text += describe(element) + ",";
        return text + "]";
    }
    case Value::Kind::Object: {
        std::string text = "{";
        for (const auto& [key, member] : value.asObject().properties()) text += key + ":" + describe(member) + ",";
        return text + "}";
    }
    case Value::Kind::Bytes: return "bytes " + hex(value.asBytes());
    default: return value.toString();
    }
}

const Bytes GAME_VO = bytes({0x0a, 0x0b, 0x01, 0x13, "superDice", 0x04, 0x64, 0x0d, "__mark", 0x06, 0x0d, "GameVO", 0x01});
const Bytes GAME_SERVER_VO = bytes({0x0a, 0x0b, 0x01, 0x1d, "server_version", 0x04, 0x00, 0x1d, "inter_interval", 0x04,
                                    0x81, 0x16, 0x25, "game_global_factor", 0x04, 0x78, 0x0d, "__mark", 0x06, 0x19,
                                    "GameServerVO", 0x01});

// A value and the exact bytes it must encode to; the truncation test also cuts these bytes.
struct GoldenCase {
    const char* name;
    Value value;
    Bytes encoded;
};

std::vector<GoldenCase> goldenCases() {
    // One object placed under two keys, so the writer meets the same object twice.
    const Value shared = Value::object();
    return {
        {"GameVO defaults", Value::object({{"superDice", 100}, {"__mark", "GameVO"}}), GAME_VO},
        {"GameServerVO defaults",
         Value::object({{"server_version", 0},
                        {"inter_interval", 150},
                        {"game_global_factor", 120},
                        {"__mark", "GameServerVO"}}),
         GAME_SERVER_VO},
        {"-1", -1, bytes({0x04, 0xff, 0xff, 0xff, 0xff})},
        {"-2^28", -(1 << 28), bytes({0x04, 0xc0, 0x80, 0x80, 0x00})},
        {"2^28 - 1", (1 << 28) - 1, bytes({0x04, 0xbf, 0xff, 0xff, 0xff})},
        {"2^28", 268435456.0, bytes({0x05, 0x41, 0xb0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})},
        {"1.7e12 ms", 1.7e12, bytes({0x05, 0x42, 0x78, 0xbc, 0xfe, 0x56, 0x80, 0x00, 0x00})},
        {"a repeated string is a reference", Value::object({{"a", "a"}}),
         bytes({0x0a, 0x0b, 0x01, 0x03, 0x61, 0x06, 0x00, 0x01})},
        {"undefined, null, false, true, empty string",
         Value::array({Value::undefined(), nullptr, false, true, ""}),
         bytes({0x09, 0x0b, 0x01, 0x00, 0x01, 0x02, 0x03, 0x06, 0x01})},
        {"later objects refer to the first traits",
         Value::object({{"o", Value::object({{"p", 1}})}, {"q", Value::object({{"r", 2}})}}),
         bytes({0x0a, 0x0b, 0x01, 0x03, "o", 0x0a, 0x01, 0x03, "p", 0x04, 0x01, 0x01, 0x03, "q", 0x0a, 0x01, 0x03, "r",
                0x04, 0x02, 0x01, 0x01})},
        {"an object met again is a reference", Value::object({{"x", shared}, {"y", shared}}),
         bytes({0x0a, 0x0b, 0x01, 0x03, "x", 0x0a, 0x01, 0x01, 0x03, "y", 0x0a, 0x02, 0x01})},
        {"byte array", Value::bytes({1, 2, 3}), bytes({0x0c, 0x07, 0x01, 0x02, 0x03})},
    };
}

TEST(Amf3Test, GoldenValuesEncodeAndDecodeByteForByte) {
    for (const GoldenCase& golden : goldenCases()) {
        // Compared as hex text so that a failure prints the differing bytes.
        EXPECT_EQ(hex(Amf3Writer::encode(golden.value)), hex(golden.encoded)) << "writing " << golden.name;
        // Compared through describe so that an int decoded as a double counts as a mismatch.
        EXPECT_EQ(describe(Amf3Reader::decode(golden.encoded)), describe(golden.value)) << "reading " << golden.name;
    }
}

// Whole numbers that fit go out as integers even when held as doubles, as 100.0 does, while -0.0,
// 2^30 and fractions go out as doubles.
TEST(Amf3Test, TheWriterChoosesIntegersByValueNotByType) {
    const struct {
        Value value;
        Bytes encoded;
    } cases[] = {
        {100.0, bytes({0x04, 0x64})},
        {-0.0, bytes({0x05, 0x80, 0, 0, 0, 0, 0, 0, 0})},
        {1 << 30, bytes({0x05, 0x41, 0xd0, 0, 0, 0, 0, 0, 0})},
        {0.5, bytes({0x05, 0x3f, 0xe0, 0, 0, 0, 0, 0, 0})},
        {150, bytes({0x04, 0x81, 0x16})},
        {Value::array({1, "x"}), bytes({0x09, 0x05, 0x01, 0x04, 0x01, 0x06, 0x03, "x"})},
    };
    for (const auto& [value, encoded] : cases) EXPECT_EQ(hex(Amf3Writer::encode(value)), hex(encoded)) << describe(value);
}

TEST(Amf3Test, TheReaderTakesWhatOtherWritersProduce) {
    const struct {
        const char* name;
        Bytes encoded;
        const char* expected;
    } cases[] = {
        {"an integer stored as a double", bytes({0x05, 0x40, 0x59, 0, 0, 0, 0, 0, 0}), "double 100"},
        {"string references for keys and values",
         bytes({0x0a, 0x0b, 0x01, 0x03, "a", 0x06, 0x03, "b", 0x02, 0x06, 0x00, 0x01}), "{a:\"b\",b:\"a\",}"},
        {"a typed object with a sealed member", bytes({0x0a, 0x13, 0x07, "Foo", 0x03, "x", 0x04, 0x05}), "{x:int 5,}"},
        {"traits referenced by a second object",
         bytes({0x09, 0x05, 0x01, 0x0a, 0x13, 0x07, "Foo", 0x03, "x", 0x04, 0x01, 0x0a, 0x01, 0x04, 0x02}),
         "[{x:int 1,},{x:int 2,},]"},
        {"a date and a reference to it",
         bytes({0x09, 0x05, 0x01, 0x08, 0x01, 0x42, 0x78, 0xbc, 0xfe, 0x56, 0x80, 0x00, 0x00, 0x08, 0x02}),
         "[double 1700000000000,double 1700000000000,]"},
        {"an array with named members", bytes({0x09, 0x03, 0x03, "k", 0x04, 0x07, 0x01, 0x04, 0x08}), "{k:int 7,0:int 8,}"},
        {"a byte array met again", bytes({0x09, 0x05, 0x01, 0x0c, 0x03, 0x09, 0x0c, 0x02}), "[bytes 09,bytes 09,]"},
    };
    for (const auto& [name, encoded, expected] : cases) {
        EXPECT_EQ(describe(Amf3Reader::decode(encoded)), expected) << name;
    }
    // An array whose second element refers back to its first object.
    const Value shared = Amf3Reader::decode(bytes({0x09, 0x05, 0x01, 0x0a, 0x0b, 0x01, 0x01, 0x0a, 0x02}));
    EXPECT_TRUE(shared[std::size_t{0}] == shared[std::size_t{1}]) << "an object reference yields the same object";
}

TEST(Amf3Test, ObjectsOfManyMembersKeepTheirOrderAndTheLastValueOfARepeatedName) {
    for (const std::size_t count : {10u, 1000u, 50000u}) {
        SCOPED_TRACE(count);
        platform::ValueObject members;
        // Each member's value is its index, so the decoded object can be checked for both order
        // and values.
        for (std::size_t index = 0; index < count; ++index) members.set(testsupport::manyMemberName(index), index);
        Bytes encoded = Amf3Writer::encode(Value(std::move(members)));
        encoded.pop_back();  // the end of the dynamic members
        // Appends members that repeat earlier names, each with the string "last", after the
        // members already written; the test expects the order to hold and these later values to
        // win.
        for (const std::size_t index : testsupport::repeatedMembers(count)) {
            const std::string name = testsupport::manyMemberName(index);
            // The name's length shifted left with the low bit set is the inline string header, and
            // one byte holds it only for names of up to 63 characters.
            encoded.push_back(static_cast<std::uint8_t>(name.size() << 1 | 1));
            encoded.insert(encoded.end(), name.begin(), name.end());
            encoded.insert(encoded.end(), {0x06, 0x09, 'l', 'a', 's', 't'});
        }
        // Closes the dynamic members again.
        encoded.push_back(0x01);
        EXPECT_TRUE(testsupport::holdsManyMembers(Amf3Reader::decode(encoded), count));
    }
}

TEST(Amf3Test, AReaderReadsConsecutiveValuesEachWithItsOwnTables) {
    const Bytes two = bytes({0x06, 0x03, "z", 0x06, 0x03, "y"});
    // The reader's reference tables do not carry over between readValue calls, so the second "y"
    // is read inline; position() moves past each value, and "z" takes three bytes.
    Amf3Reader reader(two);
    EXPECT_EQ(reader.readValue().asString(), "z");
    EXPECT_EQ(reader.position(), 3u);
    EXPECT_EQ(reader.readValue().asString(), "y");
    EXPECT_EQ(reader.position(), two.size());
}

// Containers nested `depth` deep: arrays of one element around an empty array.
Bytes nestedArrays(int depth) {
    // Each outer level is three bytes, so depth 33 writes 32 levels and puts the innermost array
    // at offset 96, where the depth test expects the failure.
    Bytes data;
    for (int level = 1; level < depth; ++level) data.insert(data.end(), {0x09, 0x03, 0x01});
    data.insert(data.end(), {0x09, 0x01, 0x01});
    return data;
}

// A string of 64 KiB followed by `references` references to it: 16 MiB of text from 66 KB.
Bytes expandingStrings(int references) {
    // The element count goes in a two-byte header: with 256 references the count is 257 and the
    // header 515, giving 0x84 then 0x03.
    const std::uint32_t count = static_cast<std::uint32_t>(references) + 1;
    const std::uint32_t header = count * 2 + 1;
    Bytes data{0x09, static_cast<std::uint8_t>(0x80 | (header >> 7)), static_cast<std::uint8_t>(header & 0x7f),
               0x01, 0x06, 0x88, 0x80, 0x01};
    // The header and the start of the string take eight bytes, so the first reference begins at
    // 65544, and each reference adds two bytes.
    data.insert(data.end(), 65536, 'x');
    for (int reference = 0; reference < references; ++reference) data.insert(data.end(), {0x06, 0x00});
    return data;
}

TEST(Amf3Test, EveryTruncationOfAGoldenValueIsAnAmf3Error) {
    for (const GoldenCase& golden : goldenCases()) {
        for (std::size_t length = 0; length < golden.encoded.size(); ++length) {
            // Every proper prefix, from no bytes up to one byte short of the whole encoding, must
            // fail rather than decode to something.
            const Bytes cut(golden.encoded.begin(), golden.encoded.begin() + static_cast<std::ptrdiff_t>(length));
            try {
                Amf3Reader::decode(cut);
                ADD_FAILURE() << golden.name << " cut to " << length << " bytes was read";
            } catch (const platform::Amf3Error& error) {
                // The reported offset may point at the end of the cut data but never beyond it.
                EXPECT_LE(error.offset(), length) << golden.name;
            }
        }
    }
}

TEST(Amf3Test, MalformedDataIsAnAmf3ErrorNamingTheOffset) {
    const struct {
        const char* name;
        Bytes encoded;
        std::size_t offset;
    } cases[] = {
        {"unknown marker", bytes({0x12}), 0},
        {"unknown marker in an object", bytes({0x0a, 0x0b, 0x01, 0x03, "a", 0xff, 0x01}), 5},
        {"XML document", bytes({0x07, 0x01}), 0},
        {"XML", bytes({0x0b, 0x01}), 0},
        {"vector", bytes({0x0d, 0x01, 0x00}), 0},
        {"dictionary", bytes({0x11, 0x01, 0x00}), 0},
        {"string reference past the table", bytes({0x06, 0x00}), 1},
        {"object reference past the table", bytes({0x0a, 0x00}), 1},
        {"traits reference past the table", bytes({0x0a, 0x01}), 1},
        {"date reference past the table", bytes({0x08, 0x04}), 1},
        {"string length past the end", bytes({0x06, 0x09, "a"}), 2},
        {"byte array length past the end", bytes({0x0c, 0x09, 0x01}), 2},
        {"array count past the end", bytes({0x09, 0x7f, 0x01}), 1},
        {"sealed member count past the end", bytes({0x0a, 0x7b, 0x01}), 1},
        {"externalizable object", bytes({0x0a, 0x07, 0x01}), 1},
        {"a sealed member without a name", bytes({0x0a, 0x13, 0x01, 0x01, 0x04, 0x01}), 3},
        {"an object that contains itself", bytes({0x0a, 0x0b, 0x01, 0x03, "a", 0x0a, 0x00, 0x01}), 6},
        {"an array that contains itself", bytes({0x09, 0x03, 0x01, 0x09, 0x00}), 4},
        {"containers nested 33 deep", nestedArrays(33), 96},
        {"data after the value", bytes({0x01, 0x01}), 1},
        {"strings expanding past 16 MiB", expandingStrings(256), 65544 + 2 * 255 + 1},
        {"empty data", {}, 0},
    };
    // Each error must carry the offset and also state it in its message as "byte N".
    for (const auto& [name, encoded, offset] : cases) {
        try {
            Amf3Reader::decode(encoded);
            ADD_FAILURE() << name << " was read";
        } catch (const platform::Amf3Error& error) {
            EXPECT_EQ(error.offset(), offset) << name << ": " << error.message();
            EXPECT_NE(error.message().find("byte " + std::to_string(offset)), std::string::npos) << error.message();
        }
    }
    // The limits lie right between these cases and the failing ones: 32 levels pass where 33 fail,
    // and 254 references pass where 256 fail at the 256th reference, whose index byte is at 65544
    // + 2 * 255 + 1.
    EXPECT_NO_THROW(Amf3Reader::decode(nestedArrays(32))) << "32 levels are allowed";
    EXPECT_NO_THROW(Amf3Reader::decode(expandingStrings(254))) << "just under 16 MiB of text is allowed";
}

TEST(Amf3Test, ValuesThatAmf3CannotHoldAreRefusedByTheWriter) {
    // An object member with an empty name and a reference to a native object have no AMF3 form, so
    // encode throws ArgumentError instead of writing bytes.
    EXPECT_THROW(Amf3Writer::encode(Value::object({{"", 1}})), platform::ArgumentError);
    EXPECT_THROW(Amf3Writer::encode(Value::array({Value::reference(std::make_shared<int>(1))})), platform::ArgumentError);
}

}  // namespace
