#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace services {

// The SHA-1 digest (FIPS 180-4) of a byte string. Used to make player ids, not for security.
class Sha1 {
public:
    using Digest = std::array<std::uint8_t, 20>;

    Sha1() = delete;

    static Digest digest(std::string_view bytes);
    // The digest as 40 lower-case hexadecimal digits, most significant first.
    static std::string hexDigest(std::string_view bytes);

private:
    using State = std::array<std::uint32_t, 5>;

    static void compress(State& state, const std::uint8_t* block);
};

}  // namespace services
