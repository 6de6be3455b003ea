#pragma once

#include <cstdint>
#include <string>

namespace vovuvuzo {

// One register bank of the shader assembly language: the name used in source, the register type
// written to the bytecode, the highest index allowed and the AgalAssembler::REG_* flags.
class Register {
public:
    Register(std::string name, std::string longName, std::uint32_t emitCode, std::uint32_t range, std::uint32_t flags);

    std::uint32_t emitCode() const noexcept { return mEmitCode; }
    const std::string& longName() const noexcept { return mLongName; }
    const std::string& name() const noexcept { return mName; }
    std::uint32_t flags() const noexcept { return mFlags; }
    std::uint32_t range() const noexcept { return mRange; }

    // [Register name="vc", longName="vertex constant", emitCode=1, range=127, flags=66]
    std::string toString() const;

private:
    std::uint32_t mEmitCode;
    std::string mName;
    std::string mLongName;
    std::uint32_t mFlags;
    std::uint32_t mRange;
};

}  // namespace vovuvuzo
