/*
 * Builds an instruction descriptor from its mnemonic, operand count, bytecode value and flags, and
 * renders it as a bracketed debug string.
 */
#include "engine/agal/OpCode.h"

#include <utility>

namespace vovuvuzo {

OpCode::OpCode(std::string name, std::uint32_t numRegister, std::uint32_t emitCode, std::uint32_t flags)
    : mEmitCode(emitCode), mFlags(flags), mName(std::move(name)), mNumRegister(numRegister) {}

std::string OpCode::toString() const {
    // Numbers print in decimal through std::to_string, and the name is inserted between quotes as
    // it is.
    return "[OpCode name=\"" + mName + "\", numRegister=" + std::to_string(mNumRegister) +
           ", emitCode=" + std::to_string(mEmitCode) + ", flags=" + std::to_string(mFlags) + "]";
}

}  // namespace vovuvuzo
