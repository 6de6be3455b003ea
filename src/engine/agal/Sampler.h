#pragma once

#include <cstdint>
#include <string>

namespace vovuvuzo {

// One texture-sampler option word: the bit position of the sampler field it sets (`flag`) and
// the value it puts there (`mask`).
class Sampler {
public:
    Sampler(std::string name, std::uint32_t flag, std::uint32_t mask);

    std::uint32_t flag() const noexcept { return mFlag; }
    std::uint32_t mask() const noexcept { return mMask; }
    const std::string& name() const noexcept { return mName; }

    // [Sampler name="linear", flag="28", mask=1]
    std::string toString() const;

private:
    std::uint32_t mFlag;
    std::uint32_t mMask;
    std::string mName;
};

}  // namespace vovuvuzo
