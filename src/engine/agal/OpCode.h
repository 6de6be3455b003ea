#pragma once

#include <cstdint>
#include <string>

namespace vovuvuzo {

// One instruction of the shader assembly language: its mnemonic, operand count, the code written
// to the bytecode and the AgalAssembler::OP_* flags that restrict where it may be used.
class OpCode {
public:
    OpCode(std::string name, std::uint32_t numRegister, std::uint32_t emitCode, std::uint32_t flags);

    std::uint32_t emitCode() const noexcept { return mEmitCode; }
    std::uint32_t flags() const noexcept { return mFlags; }
    const std::string& name() const noexcept { return mName; }
    std::uint32_t numRegister() const noexcept { return mNumRegister; }

    // [OpCode name="tex", numRegister=3, emitCode=40, flags=40]
    std::string toString() const;

private:
    std::uint32_t mEmitCode;
    std::uint32_t mFlags;
    std::string mName;
    std::uint32_t mNumRegister;
};

}  // namespace vovuvuzo
