/*
 * Keeps a context's callable functions as a list that setFunctions replaces whole and function
 * searches in order.
 */
#include "platform/ext/NativeContext.h"

#include <algorithm>

namespace platform {

void NativeContext::setFunctions(std::span<const NamedFunction> functions) {
    mFunctions.clear();
    for (const NamedFunction& function : functions) {
        // Entries with a null name or function are dropped; the name is copied into the entry.
        if (function.name && function.function) mFunctions.push_back({function.name, function});
    }
}

const NamedFunction* NativeContext::function(std::string_view name) const noexcept {
    // With duplicate names, the first one set wins.
    const auto found = std::find_if(mFunctions.begin(), mFunctions.end(),
                                    [name](const Entry& entry) { return entry.name == name; });
    return found == mFunctions.end() ? nullptr : &found->function;
}

}  // namespace platform
