/*
 * Turns a type_info's mangled name into readable text with the C++ ABI demangler, or keeps the
 * mangled name when that fails.
 */
#include "platform/util/QualifiedClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace platform {

std::string qualifiedClassName(const std::type_info& type) {
    const char* const mangled = type.name();
    int status = 0;
    // The demangler returns a malloc'd buffer (or null), so it is released with std::free.
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                           std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace platform
