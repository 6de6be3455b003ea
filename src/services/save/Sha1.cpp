/*
 * Computes SHA-1 over a whole byte string in one pass. Every complete 64-byte block goes straight
 * to compress; the leftover bytes are then copied into a padded tail of one or two blocks that
 * ends with the message length. compress expands a block into 80 words, runs the 80 rounds and
 * adds the result into the five-word state. That state is finally written out big-endian as the
 * 20-byte digest, which hexDigest turns into text.
 */
#include "services/save/Sha1.h"

#include <bit>
#include <cstddef>

namespace services {

namespace {

constexpr std::size_t BLOCK_SIZE = 64;
// The padding ends with the message length as a 64-bit big-endian count of bits.
constexpr std::size_t LENGTH_SIZE = 8;

std::uint32_t bigEndianWord(const std::uint8_t* bytes) {
    // Bytes are read most significant first, since SHA-1 treats its input words as big-endian.
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
}

// The round function and constant of each group of twenty rounds.
std::uint32_t roundFunction(int round, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    if (round < 20) return (b & c) | (~b & d);
    if (round < 40) return b ^ c ^ d;
    if (round < 60) return (b & c) | (b & d) | (c & d);
    return b ^ c ^ d;
}

std::uint32_t roundConstant(int round) {
    if (round < 20) return 0x5A827999u;
    if (round < 40) return 0x6ED9EBA1u;
    if (round < 60) return 0x8F1BBCDCu;
    return 0xCA62C1D6u;
}

}  // namespace

Sha1::Digest Sha1::digest(std::string_view bytes) {
    State state{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // For example, a 150-byte input gives whole = 128: two blocks are compressed here, and rest =
    // 22 bytes are left for the tail.
    std::size_t whole = bytes.size() - bytes.size() % BLOCK_SIZE;
    for (std::size_t offset = 0; offset < whole; offset += BLOCK_SIZE) compress(state, data + offset);

    // The tail, a 1 bit, zeros up to 8 bytes before a block's end, then the length in bits.
    std::array<std::uint8_t, 2 * BLOCK_SIZE> tail{};
    const std::size_t rest = bytes.size() - whole;
    for (std::size_t i = 0; i < rest; ++i) tail[i] = data[whole + i];
    tail[rest] = 0x80;
    // The 0x80 byte and the 8 length bytes must fit after the leftover. With rest 22, that is 22 +
    // 1 + 8 = 31, which fits in one block; with rest 56 it needs 65 bytes, so two blocks are used.
    // The zero-initialised tail supplies the zero padding.
    const std::size_t tailSize = rest + 1 + LENGTH_SIZE <= BLOCK_SIZE ? BLOCK_SIZE : 2 * BLOCK_SIZE;
    const std::uint64_t bitLength = static_cast<std::uint64_t>(bytes.size()) * 8;
    for (std::size_t i = 0; i < LENGTH_SIZE; ++i) {
        // The lowest byte goes last: i = 0 writes the final byte of the tail.
        tail[tailSize - 1 - i] = static_cast<std::uint8_t>(bitLength >> (8 * i));
    }
    for (std::size_t offset = 0; offset < tailSize; offset += BLOCK_SIZE) compress(state, tail.data() + offset);

    Digest result{};
    for (std::size_t word = 0; word < state.size(); ++word) {
        for (std::size_t byte = 0; byte < 4; ++byte) {
            // Each state word becomes four bytes, most significant first.
            result[word * 4 + byte] = static_cast<std::uint8_t>(state[word] >> (24 - 8 * byte));
        }
    }
    return result;
}

std::string Sha1::hexDigest(std::string_view bytes) {
    constexpr const char* DIGITS = "0123456789abcdef";
    std::string hex;
    hex.reserve(40);
    for (const std::uint8_t byte : digest(bytes)) {
        // High nibble first, so each byte gives two digits, 40 in all.
        hex.push_back(DIGITS[byte >> 4]);
        hex.push_back(DIGITS[byte & 0xF]);
    }
    return hex;
}

void Sha1::compress(State& state, const std::uint8_t* block) {
    std::array<std::uint32_t, 80> words{};
    for (std::size_t i = 0; i < 16; ++i) words[i] = bigEndianWord(block + 4 * i);
    for (std::size_t i = 16; i < words.size(); ++i) {
        // Message schedule: each later word is the XOR of four earlier ones, rotated left by one.
        words[i] = std::rotl(words[i - 3] ^ words[i - 8] ^ words[i - 14] ^ words[i - 16], 1);
    }
    auto [a, b, c, d, e] = state;
    for (int round = 0; round < 80; ++round) {
        const std::uint32_t word = words[static_cast<std::size_t>(round)];
        // All additions wrap modulo 2^32 through uint32_t arithmetic.
        const std::uint32_t next = std::rotl(a, 5) + roundFunction(round, b, c, d) + e + roundConstant(round) + word;
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = next;
    }
    // The block's result is added onto the incoming state rather than replacing it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

}  // namespace services
