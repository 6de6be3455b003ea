#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/util/Value.h"

namespace platform {

// Reads one AMF3 value (Action Message Format 3, the runtime's object serialisation) into a
// Value: undefined, null, booleans, integers (29 bits, sign-extended), doubles, strings, dates
// (as their milliseconds since 1970), arrays, objects with inline or referenced traits, and byte
// arrays, with the reference tables of strings, objects and traits. An object's class name is
// dropped: typed objects read as plain ones, their sealed members first. An array with named
// members reads as an object holding those members and then its elements under their indices.
//
// The data is outside input (record files are user-editable), so every length and reference is
// checked against what is there before anything is allocated, containers nest at most MAX_DEPTH
// deep, string references expand to at most 16 MiB of text, and what a Value cannot hold is
// refused: a reference to an object still being read (a cycle) and a sealed member without a
// name. Those, XML, vectors, dictionaries, externalizable objects and unknown markers are each an
// Amf3Error naming the byte offset; nothing else is thrown.
class Amf3Reader {
public:
    static constexpr int MAX_DEPTH = 32;

    // Reads from `data` starting at byte `offset`; offsets in errors count from the start of `data`.
    explicit Amf3Reader(std::span<const std::uint8_t> data, std::size_t offset = 0) noexcept;

    // Reads the next value; each call starts with empty reference tables, as each value of a
    // stream is written with its own.
    Value readValue();
    // The offset of the first byte not read yet.
    std::size_t position() const noexcept { return mPosition; }

    // The one value that `data` holds; bytes after it are an error.
    static Value decode(std::span<const std::uint8_t> data);

private:
    struct Traits {
        std::vector<std::string> sealedNames;
        bool dynamic = false;
    };
    struct TableEntry {
        Value value;
        bool complete = false;
    };

    Value readValue(int depth);
    Value readInteger();
    Value readDate();
    Value readArray(int depth);
    Value readObject(int depth);
    Value readByteArray();
    std::string readString();
    std::size_t readTraits(std::uint32_t header, std::size_t headerOffset);
    // Reads a U29 that is either a reference (low bit 0) or an inline length or count (low bit 1).
    // For a reference, `reference` receives the table entry; otherwise the value without its low bit.
    std::uint32_t readObjectHeader(const Value*& reference);
    std::size_t addObject();
    void completeObject(std::size_t index, Value value);

    std::uint32_t readU29();
    double readDouble();
    std::uint8_t readByte();
    std::span<const std::uint8_t> take(std::size_t count, const char* what);
    void requireCount(std::uint32_t count, std::size_t offset, const char* what) const;
    [[noreturn]] void fail(std::size_t offset, const std::string& reason) const;

    std::span<const std::uint8_t> mData;
    std::size_t mPosition;
    std::vector<std::string> mStrings;
    std::vector<TableEntry> mObjects;
    std::vector<Traits> mTraits;
    std::size_t mTextBytes = 0;
};

}  // namespace platform
