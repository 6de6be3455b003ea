/*
 * Decodes AMF3 bytes into a Value tree, reading a marker byte and then the data for that type.
 * Strings, complex objects and object traits are kept in three tables so that later references can
 * copy them; the tables start empty for each top-level value. Every problem goes through fail,
 * which throws an Amf3Error carrying the byte offset. Nesting depth, the total bytes of text, and
 * any count that is checked against the bytes left are bounded before memory is reserved.
 */
#include "platform/fs/Amf3Reader.h"

#include <bit>
#include <utility>

#include "platform/fs/Amf3Error.h"

namespace platform {

namespace {

enum Marker : std::uint8_t {
    UNDEFINED = 0x00,
    NULL_VALUE = 0x01,
    FALSE_VALUE = 0x02,
    TRUE_VALUE = 0x03,
    INTEGER = 0x04,
    DOUBLE = 0x05,
    STRING = 0x06,
    XML_DOCUMENT = 0x07,
    DATE = 0x08,
    ARRAY = 0x09,
    OBJECT = 0x0A,
    XML = 0x0B,
    BYTE_ARRAY = 0x0C,
    VECTOR_INT = 0x0D,
    VECTOR_OBJECT = 0x10,
    DICTIONARY = 0x11,
};

// Strings are copied each time a reference names them, so a small input could otherwise expand
// into gigabytes of text; no record comes near this.
constexpr std::size_t MAX_TEXT_BYTES = 16u << 20;

// Formats a byte for error messages, for example 14 becomes "0x0e".
std::string hexByte(std::uint8_t byte) {
    constexpr const char* DIGITS = "0123456789abcdef";
    return {'0', 'x', DIGITS[byte >> 4], DIGITS[byte & 0xF]};
}

}  // namespace

Amf3Reader::Amf3Reader(std::span<const std::uint8_t> data, std::size_t offset) noexcept
    : mData(data), mPosition(offset) {}

Value Amf3Reader::decode(std::span<const std::uint8_t> data) {
    Amf3Reader reader(data);
    Value value = reader.readValue();
    // decode takes exactly one value: any bytes after it make the input invalid.
    if (reader.position() != data.size()) reader.fail(reader.position(), "data continues after the value");
    return value;
}

Value Amf3Reader::readValue() {
    // Each top-level value has its own reference tables and its own text budget, so values read
    // one after another from the same data are independent.
    mStrings.clear();
    mObjects.clear();
    mTraits.clear();
    mTextBytes = 0;
    return readValue(1);
}

Value Amf3Reader::readValue(int depth) {
    const std::size_t markerOffset = mPosition;
    const std::uint8_t marker = readByte();
    // Only arrays and objects are counted toward the depth; the top-level value is at depth 1 and
    // each element or member one deeper.
    if ((marker == ARRAY || marker == OBJECT) && depth > MAX_DEPTH) {
        fail(markerOffset, "containers nested deeper than " + std::to_string(MAX_DEPTH));
    }
    switch (marker) {
    case UNDEFINED: return Value::undefined();
    case NULL_VALUE: return Value::null();
    case FALSE_VALUE: return false;
    case TRUE_VALUE: return true;
    case INTEGER: return readInteger();
    case DOUBLE: return readDouble();
    case STRING: return readString();
    case DATE: return readDate();
    case ARRAY: return readArray(depth);
    case OBJECT: return readObject(depth);
    case BYTE_ARRAY: return readByteArray();
    case XML_DOCUMENT:
    case XML: fail(markerOffset, "XML is not supported");
    case DICTIONARY: fail(markerOffset, "dictionaries are not supported");
    default:
        // Markers from VECTOR_INT to VECTOR_OBJECT get a vector message; any other unknown marker
        // is shown in hex.
        if (marker >= VECTOR_INT && marker <= VECTOR_OBJECT) fail(markerOffset, "vectors are not supported");
        fail(markerOffset, "unknown marker " + hexByte(marker));
    }
}

Value Amf3Reader::readInteger() {
    const std::uint32_t bits = readU29();
    // 29-bit two's complement.
    const auto value = static_cast<std::int32_t>(bits);
    // Bit 28 is the sign: bits 0x1FFFFFFF give 536870911 - 536870912 = -1.
    return (bits & 0x10000000u) ? value - 0x20000000 : value;
}

Value Amf3Reader::readDate() {
    const Value* reference = nullptr;
    readObjectHeader(reference);
    if (reference) return *reference;
    // The slot is taken before the contents are read, so object indices follow the order in which
    // objects begin.
    const std::size_t index = addObject();
    // Only the time, a double, is kept; the header's remaining bits are not used.
    const Value time = readDouble();
    completeObject(index, time);
    return time;
}

Value Amf3Reader::readByteArray() {
    const Value* reference = nullptr;
    const std::uint32_t length = readObjectHeader(reference);
    if (reference) return *reference;
    const std::size_t index = addObject();
    // take checks the length against the bytes left before any copy.
    const std::span<const std::uint8_t> bytes = take(length, "byte array");
    Value value = Value::bytes(Bytes(bytes.begin(), bytes.end()));
    completeObject(index, value);
    return value;
}

Value Amf3Reader::readArray(int depth) {
    const Value* reference = nullptr;
    const std::size_t headerOffset = mPosition;
    // count is the number of dense elements; the associative part comes first and ends with an
    // empty name.
    const std::uint32_t count = readObjectHeader(reference);
    if (reference) return *reference;
    const std::size_t index = addObject();
    ValueObject named;
    for (std::string name = readString(); !name.empty(); name = readString()) {
        named.set(name, readValue(depth + 1));
    }
    // This check comes after the named members because only the dense elements follow.
    requireCount(count, headerOffset, "array elements");
    ValueArray elements;
    elements.reserve(count);
    for (std::uint32_t element = 0; element < count; ++element) elements.push_back(readValue(depth + 1));
    Value value;
    // With no names the result is a plain array; otherwise the dense elements join the object
    // under the keys "0", "1" and so on.
    if (named.size() == 0) {
        value = Value(std::move(elements));
    } else {
        for (std::size_t element = 0; element < elements.size(); ++element) {
            named.set(std::to_string(element), std::move(elements[element]));
        }
        value = Value(std::move(named));
    }
    // Until this point the slot is incomplete, and a reference to it from inside the array fails.
    completeObject(index, value);
    return value;
}

Value Amf3Reader::readObject(int depth) {
    const std::size_t headerOffset = mPosition;
    const Value* reference = nullptr;
    const std::uint32_t traitsHeader = readObjectHeader(reference);
    if (reference) return *reference;
    // Traits are resolved before the object's own slot is added; reading them reads only strings.
    const std::size_t traitsIndex = readTraits(traitsHeader, headerOffset);
    const std::size_t index = addObject();
    ValueObject members;
    // Reading members may add traits, so the table is indexed afresh each time.
    for (std::size_t sealed = 0; sealed < mTraits[traitsIndex].sealedNames.size(); ++sealed) {
        // The name is copied, because reading the value may grow mTraits and move its elements.
        std::string name = mTraits[traitsIndex].sealedNames[sealed];
        members.set(name, readValue(depth + 1));
    }
    if (mTraits[traitsIndex].dynamic) {
        for (std::string name = readString(); !name.empty(); name = readString()) {
            members.set(name, readValue(depth + 1));
        }
    }
    Value value(std::move(members));
    completeObject(index, value);
    return value;
}

// `header` is the object header without its low bit: bit 0 set for inline traits (else a traits
// reference in the bits above it), bit 1 externalizable, bit 2 dynamic, the sealed count above.
std::size_t Amf3Reader::readTraits(std::uint32_t header, std::size_t headerOffset) {
    // Bit 0 clear means a reference to traits read earlier, whose index is in the bits above it.
    if ((header & 1u) == 0) {
        const std::uint32_t index = header >> 1;
        if (index >= mTraits.size()) {
            fail(headerOffset, "traits reference " + std::to_string(index) + " past the table of " +
                                   std::to_string(mTraits.size()));
        }
        return index;
    }
    if (header & 2u) fail(headerOffset, "externalizable objects are not supported");
    Traits traits;
    traits.dynamic = (header & 4u) != 0;
    // A header of 0b10111 declares inline, non-externalizable, dynamic traits with 0b10111 >> 3 =
    // 2 sealed names.
    const std::uint32_t sealedCount = header >> 3;
    readString();  // the class name: every object reads as a plain one
    requireCount(sealedCount, headerOffset, "sealed members");
    traits.sealedNames.reserve(sealedCount);
    for (std::uint32_t sealed = 0; sealed < sealedCount; ++sealed) {
        const std::size_t nameOffset = mPosition;
        traits.sealedNames.push_back(readString());
        // A Value cannot hold a member without a name, nor could it be written back.
        if (traits.sealedNames.back().empty()) fail(nameOffset, "a sealed member without a name");
    }
    mTraits.push_back(std::move(traits));
    return mTraits.size() - 1;
}

std::string Amf3Reader::readString() {
    const std::size_t headerOffset = mPosition;
    const std::uint32_t header = readU29();
    std::string text;
    // Bit 0 clear means a string reference; set means an inline string whose byte length is in the
    // bits above.
    if ((header & 1u) == 0) {
        const std::uint32_t index = header >> 1;
        if (index >= mStrings.size()) {
            fail(headerOffset, "string reference " + std::to_string(index) + " past the table of " +
                                   std::to_string(mStrings.size()));
        }
        text = mStrings[index];
    } else {
        const std::span<const std::uint8_t> bytes = take(header >> 1, "string");
        text.assign(bytes.begin(), bytes.end());
        // Empty strings are never put in the table, so reference indices count only non-empty
        // strings.
        if (!text.empty()) mStrings.push_back(text);
    }
    // Copies made through references count too, so repeated references still reach the limit.
    mTextBytes += text.size();
    if (mTextBytes > MAX_TEXT_BYTES) {
        fail(headerOffset, "strings expand beyond " + std::to_string(MAX_TEXT_BYTES) + " bytes");
    }
    return text;
}

std::uint32_t Amf3Reader::readObjectHeader(const Value*& reference) {
    const std::size_t headerOffset = mPosition;
    const std::uint32_t header = readU29();
    reference = nullptr;
    // An inline header returns its remaining bits for the caller to read: a length, a count or
    // traits bits.
    if (header & 1u) return header >> 1;
    const std::uint32_t index = header >> 1;
    if (index >= mObjects.size()) {
        fail(headerOffset, "object reference " + std::to_string(index) + " past the table of " +
                               std::to_string(mObjects.size()));
    }
    // An object still being read has an incomplete slot, so a reference to it fails rather than
    // returning an empty value.
    if (!mObjects[index].complete) fail(headerOffset, "reference to object " + std::to_string(index) + " inside itself");
    // The pointer is into mObjects, so callers copy the value before the table can grow.
    reference = &mObjects[index].value;
    return 0;
}

std::size_t Amf3Reader::addObject() {
    mObjects.emplace_back();
    return mObjects.size() - 1;
}

void Amf3Reader::completeObject(std::size_t index, Value value) {
    mObjects[index] = TableEntry{std::move(value), true};
}

// 1 to 4 bytes: the first three carry 7 bits each and a continuation bit, a fourth all 8 bits.
std::uint32_t Amf3Reader::readU29() {
    // The bytes 0x81 0x00 give 1 after the first byte, then (1 << 7) | 0 = 128.
    std::uint32_t value = 0;
    for (int byteIndex = 0; byteIndex < 3; ++byteIndex) {
        const std::uint8_t byte = readByte();
        if ((byte & 0x80) == 0) return (value << 7) | byte;
        value = (value << 7) | (byte & 0x7Fu);
    }
    // The fourth byte takes all 8 bits, with no continuation bit.
    return (value << 8) | readByte();
}

double Amf3Reader::readDouble() {
    // The eight bytes are read in big-endian order and reinterpreted as an IEEE double.
    const std::span<const std::uint8_t> bytes = take(8, "double");
    std::uint64_t bits = 0;
    for (const std::uint8_t byte : bytes) bits = (bits << 8) | byte;
    return std::bit_cast<double>(bits);
}

std::uint8_t Amf3Reader::readByte() {
    if (mPosition >= mData.size()) fail(mPosition, "the data ends early");
    return mData[mPosition++];
}

std::span<const std::uint8_t> Amf3Reader::take(std::size_t count, const char* what) {
    // Comparing against the bytes left, rather than adding count to the position, cannot overflow.
    if (count > mData.size() - mPosition) {
        fail(mPosition, std::string(what) + " of " + std::to_string(count) + " bytes runs past the end");
    }
    const std::span<const std::uint8_t> bytes = mData.subspan(mPosition, count);
    mPosition += count;
    return bytes;
}

// Each element or member takes at least one byte, so a count above the bytes left is a lie that
// must not reserve memory.
void Amf3Reader::requireCount(std::uint32_t count, std::size_t offset, const char* what) const {
    // The position never passes the size, so the subtraction cannot wrap.
    if (count > mData.size() - mPosition) {
        fail(offset, std::to_string(count) + " " + what + " run past the end");
    }
}

void Amf3Reader::fail(std::size_t offset, const std::string& reason) const { throw Amf3Error(offset, reason); }

}  // namespace platform
