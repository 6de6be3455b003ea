#pragma once

#include <string>
#include <typeinfo>

namespace platform {

// The class's name with its namespaces, as "vovuvuzo::ParticleSystem"; the compiler's mangled
// name when it cannot be read back. For traces that name an object's class.
std::string qualifiedClassName(const std::type_info& type);

}  // namespace platform
