/*
 * Hashes text under one random key per process: SipState starts from the key that processKey draws
 * once, absorbs the text eight bytes at a time with one round per word, then takes a last word
 * holding the leftover bytes and the length, and finish runs three more rounds and folds the four
 * lanes into the result.
 */
#include "platform/util/KeyedHash.h"

#include <cstdint>
#include <cstring>
#include <random>

namespace platform {

namespace {

struct HashKey {
    std::uint64_t k0;
    std::uint64_t k1;
};

const HashKey& processKey() {
    // A function-local static is set up once, even under concurrent first calls, so every hash in
    // a run uses the same key and equal text hashes equal only within that run.
    static const HashKey key = [] {
        std::random_device device;
        const auto word = [&device] { return (static_cast<std::uint64_t>(device()) << 32) | device(); };
        const std::uint64_t k0 = word();
        return HashKey{k0, word()};
    }();
    return key;
}

// bits must be 1 to 63, since a shift by 64 is undefined; the rounds use 13, 16, 17, 21 and 32.
constexpr std::uint64_t rotated(std::uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

struct SipState {
    std::uint64_t v0;
    std::uint64_t v1;
    std::uint64_t v2;
    std::uint64_t v3;

    explicit SipState(const HashKey& key)
        : v0(key.k0 ^ 0x736f6d6570736575ULL), v1(key.k1 ^ 0x646f72616e646f6dULL),
          v2(key.k0 ^ 0x6c7967656e657261ULL), v3(key.k1 ^ 0x7465646279746573ULL) {}

    void round() {
        v0 += v1;
        v1 = rotated(v1, 13) ^ v0;
        v0 = rotated(v0, 32);
        v2 += v3;
        v3 = rotated(v3, 16) ^ v2;
        v0 += v3;
        v3 = rotated(v3, 21) ^ v0;
        v2 += v1;
        v1 = rotated(v1, 17) ^ v2;
        v2 = rotated(v2, 32);
    }

    void absorb(std::uint64_t word) {
        v3 ^= word;
        round();
        v0 ^= word;
    }

    std::uint64_t finish() {
        v2 ^= 0xff;
        round();
        round();
        round();
        return v0 ^ v1 ^ v2 ^ v3;
    }
};

// The text's bytes after its last whole eight, little-endian, with its length in the top byte.
std::uint64_t lastWord(std::string_view text, std::size_t whole) {
    // Only the length's low byte survives the shift: for 11 bytes, whole is 8, the three trailing
    // bytes land at shifts 0, 8 and 16, and the top byte is 0x0b.
    std::uint64_t word = static_cast<std::uint64_t>(text.size()) << 56;
    for (std::size_t at = whole; at < text.size(); ++at) {
        word |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[at])) << (8 * (at - whole));
    }
    return word;
}

}  // namespace

std::size_t KeyedHash::operator()(std::string_view text) const noexcept {
    SipState state(processKey());
    const std::size_t whole = text.size() / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        std::uint64_t word = 0;
        // memcpy loads the eight bytes with no alignment requirement, in host byte order.
        std::memcpy(&word, text.data() + at, sizeof word);
        state.absorb(word);
    }
    // Always absorbed, even for empty text or a multiple of eight, when the word holds only the
    // length.
    state.absorb(lastWord(text, whole));
    return static_cast<std::size_t>(state.finish());
}

}  // namespace platform
