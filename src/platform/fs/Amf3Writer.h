#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "platform/util/Value.h"

namespace platform {

// Writes one Value as AMF3 (Action Message Format 3, the runtime's object serialisation), as a
// conforming writer does: integral numbers in [-2^28, 2^28 - 1] as integers and every other
// number (-0 included) as a double; a string written before as a reference to it; an object as an
// anonymous dynamic object (inline traits the first time, a reference to them afterwards) with its
// members in the object's key order; arrays as dense arrays; bytes as a byte array; an array,
// object or byte array written before as a reference to it, so shared and cyclic values stay
// small. Each writer starts with empty reference tables. Native references cannot be written, nor
// an object member with an empty name (the empty name ends a member list): both raise
// ArgumentError, as does a string, array or byte array longer than 2^28 - 1.
class Amf3Writer {
public:
    explicit Amf3Writer(Bytes& output) noexcept : mOutput(output) {}

    void writeValue(const Value& value);

    // The bytes of `value` written by a fresh writer.
    static Bytes encode(const Value& value);

private:
    void writeNumber(double number);
    void writeInteger(std::int32_t number);
    void writeDouble(double number);
    void writeString(std::string_view text);
    void writeArray(const ValueArray& array);
    void writeObject(const ValueObject& object);
    void writeBytes(const Bytes& bytes);
    // Writes a reference when `object` was written before and returns true; otherwise enters it in
    // the table and returns false.
    bool writtenBefore(const void* object);
    // A length or count above 2^28 - 1 cannot be written: ArgumentError.
    void writeInlineLength(std::size_t length);
    void writeU29(std::uint32_t value);
    void put(std::uint8_t byte) { mOutput.push_back(byte); }

    Bytes& mOutput;
    // Keys view the strings of the value being written, which outlives the writer's use of them.
    std::unordered_map<std::string_view, std::uint32_t> mStrings;
    std::unordered_map<const void*, std::uint32_t> mObjects;
    bool mWroteTraits = false;
};

}  // namespace platform
