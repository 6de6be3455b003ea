/*
 * Encodes a Value as AMF3 bytes appended to the caller's buffer. writeValue writes a marker byte
 * and then calls the writer for that kind. Strings, arrays, objects and byte arrays go through two
 * reference tables, filled in first-write order, so a repeat becomes a reference to its index.
 * Every object shares one traits entry: it is written inline the first time and referenced
 * afterwards. All counts, lengths and references go through writeU29's variable-length form.
 */
#include "platform/fs/Amf3Writer.h"

#include <bit>
#include <cmath>
#include <string>

#include "platform/util/Error.h"

namespace platform {

namespace {

// The 29-bit signed range, -268435456 to 268435455; numbers outside it cannot be integers.
constexpr std::int32_t MIN_INTEGER = -(1 << 28);
constexpr std::int32_t MAX_INTEGER = (1 << 28) - 1;
// Lengths and counts share a U29 with the inline flag.
constexpr std::size_t MAX_LENGTH = (1u << 28) - 1;

// The traits of an anonymous dynamic object without sealed members: inline object, inline traits,
// not externalizable, dynamic, no sealed members; then the empty class name.
constexpr std::uint8_t DYNAMIC_TRAITS = 0x0B;
// A reference to the first traits written.
constexpr std::uint8_t FIRST_TRAITS_REFERENCE = 0x01;
constexpr std::uint8_t EMPTY_STRING = 0x01;

}  // namespace

// A fresh writer, so both reference tables and the traits flag start empty.
Bytes Amf3Writer::encode(const Value& value) {
    Bytes bytes;
    Amf3Writer writer(bytes);
    writer.writeValue(value);
    return bytes;
}

void Amf3Writer::writeValue(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Undefined: put(0x00); break;
    case Value::Kind::Null: put(0x01); break;
    case Value::Kind::Boolean: put(value.asBoolean() ? 0x03 : 0x02); break;
    case Value::Kind::Int:
    // Int values are widened to double too, so writeNumber alone picks integer or double.
    case Value::Kind::Number: writeNumber(value.toNumber()); break;
    case Value::Kind::String:
        put(0x06);
        writeString(value.asString());
        break;
    case Value::Kind::Array: writeArray(value.asArray()); break;
    case Value::Kind::Object: writeObject(value.asObject()); break;
    case Value::Kind::Bytes: writeBytes(value.asBytes()); break;
    // Bytes already written for enclosing values stay in the output when this throws.
    case Value::Kind::Reference: throw ArgumentError("A native object cannot be written as AMF3");
    }
}

void Amf3Writer::writeNumber(double number) {
    // 3.0 becomes an integer; 3.5, 2^28 and -0 become doubles, since an integer 0 would lose the
    // sign. NaN fails the comparisons and becomes a double.
    const bool integral = number >= MIN_INTEGER && number <= MAX_INTEGER && std::trunc(number) == number &&
                          !(number == 0 && std::signbit(number));
    if (integral) {
        writeInteger(static_cast<std::int32_t>(number));
    } else {
        writeDouble(number);
    }
}

void Amf3Writer::writeInteger(std::int32_t number) {
    put(0x04);
    // Masking keeps the low 29 bits: -1 becomes 0x1FFFFFFF, which a reader sign-extends back, and
    // it is written as FF FF FF FF.
    writeU29(static_cast<std::uint32_t>(number) & 0x1FFFFFFFu);
}

void Amf3Writer::writeDouble(double number) {
    put(0x05);
    const auto bits = std::bit_cast<std::uint64_t>(number);
    // Big-endian: the most significant byte goes first.
    for (int shift = 56; shift >= 0; shift -= 8) put(static_cast<std::uint8_t>(bits >> shift));
}

void Amf3Writer::writeString(std::string_view text) {
    // The empty string never enters the table and is always written inline.
    if (text.empty()) {
        put(EMPTY_STRING);
        return;
    }
    // The index argument is the table's size before insertion, so the first string gets 0. A
    // repeat is written as 0 << 1 = 0x00.
    const auto [entry, added] = mStrings.try_emplace(text, static_cast<std::uint32_t>(mStrings.size()));
    if (!added) {
        writeU29(entry->second << 1);
        return;
    }
    writeInlineLength(text.size());
    mOutput.insert(mOutput.end(), text.begin(), text.end());
}

void Amf3Writer::writeArray(const ValueArray& array) {
    put(0x09);
    // The table is entered before the elements are written, so an element that leads back to this
    // array becomes a reference instead of endless recursion.
    if (writtenBefore(&array)) return;
    writeInlineLength(array.size());
    put(EMPTY_STRING);  // no named members
    for (const Value& element : array) writeValue(element);
}

void Amf3Writer::writeObject(const ValueObject& object) {
    put(0x0A);
    if (writtenBefore(&object)) return;
    if (mWroteTraits) {
        put(FIRST_TRAITS_REFERENCE);
    } else {
        put(DYNAMIC_TRAITS);
        put(EMPTY_STRING);
        mWroteTraits = true;
    }
    // Member names go through the string table, so a key repeated across objects is written once.
    for (const auto& [name, member] : object.properties()) {
        if (name.empty()) throw ArgumentError("An object member with an empty name cannot be written as AMF3");
        writeString(name);
        writeValue(member);
    }
    // The empty name closes the dynamic member list.
    put(EMPTY_STRING);
}

void Amf3Writer::writeBytes(const Bytes& bytes) {
    put(0x0C);
    if (writtenBefore(&bytes)) return;
    writeInlineLength(bytes.size());
    mOutput.insert(mOutput.end(), bytes.begin(), bytes.end());
}

bool Amf3Writer::writtenBefore(const void* object) {
    // Identity is the container's address: two equal but distinct containers are each written in
    // full. Arrays, objects and byte arrays share one index sequence.
    const auto [entry, added] = mObjects.try_emplace(object, static_cast<std::uint32_t>(mObjects.size()));
    if (added) return false;
    writeU29(entry->second << 1);
    return true;
}

void Amf3Writer::writeInlineLength(std::size_t length) {
    if (length > MAX_LENGTH) throw ArgumentError("A length of " + std::to_string(length) + " cannot be written as AMF3");
    // For example, length 5 is written as (5 << 1) | 1 = 0x0B.
    writeU29((static_cast<std::uint32_t>(length) << 1) | 1u);
}

// The first three bytes each carry 7 bits behind a continuation bit; a fourth byte carries a full
// 8 bits. For example, 0x4000 is written as 0x81 0x80 0x00.
void Amf3Writer::writeU29(std::uint32_t value) {
    value &= 0x1FFFFFFFu;
    if (value < 0x80u) {
        put(static_cast<std::uint8_t>(value));
    } else if (value < 0x4000u) {
        put(static_cast<std::uint8_t>((value >> 7) | 0x80u));
        put(static_cast<std::uint8_t>(value & 0x7Fu));
    } else if (value < 0x200000u) {
        put(static_cast<std::uint8_t>((value >> 14) | 0x80u));
        put(static_cast<std::uint8_t>(((value >> 7) & 0x7Fu) | 0x80u));
        put(static_cast<std::uint8_t>(value & 0x7Fu));
    } else {
        // Bits 22 to 28 go in the first byte, so the four bytes together hold exactly 29 bits.
        put(static_cast<std::uint8_t>((value >> 22) | 0x80u));
        put(static_cast<std::uint8_t>(((value >> 15) & 0x7Fu) | 0x80u));
        put(static_cast<std::uint8_t>(((value >> 8) & 0x7Fu) | 0x80u));
        put(static_cast<std::uint8_t>(value & 0xFFu));
    }
}

}  // namespace platform
