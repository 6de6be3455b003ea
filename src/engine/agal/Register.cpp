/*
 * Builds a register-bank descriptor from its short and long names, bytecode type, highest index
 * and flags, and renders it as a bracketed debug string.
 */
#include "engine/agal/Register.h"

#include <utility>

namespace vovuvuzo {

Register::Register(std::string name, std::string longName, std::uint32_t emitCode, std::uint32_t range, std::uint32_t flags)
    : mEmitCode(emitCode), mName(std::move(name)), mLongName(std::move(longName)), mFlags(flags), mRange(range) {}

std::string Register::toString() const {
    // All three numbers print in decimal through std::to_string.
    return "[Register name=\"" + mName + "\", longName=\"" + mLongName + "\", emitCode=" + std::to_string(mEmitCode) +
           ", range=" + std::to_string(mRange) + ", flags=" + std::to_string(mFlags) + "]";
}

}  // namespace vovuvuzo
