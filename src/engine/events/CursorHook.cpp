/*
 * Holds one process-wide setter in a function-local static; install swaps it in, and set forwards
 * a name only while one is installed.
 */
#include "engine/events/CursorHook.h"

#include <utility>

namespace vovuvuzo::CursorHook {

namespace {

Setter& installedSetter() {
    static Setter setter;
    return setter;
}

}  // namespace

Setter install(Setter setter) {
    return std::exchange(installedSetter(), std::move(setter));
}

void set(std::string_view cursor) {
    const Setter& setter = installedSetter();
    if (setter) setter(cursor);
}

}  // namespace vovuvuzo::CursorHook
