#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ext/NativeExtensions.h"

namespace platform {

// The native side of one extension context: the handle the native code holds, with the table of
// functions its context initializer registered. Owned by its ExtensionContext.
class NativeContext {
public:
    NativeContext() = default;
    NativeContext(const NativeContext&) = delete;
    NativeContext& operator=(const NativeContext&) = delete;

    void setFunctions(std::span<const NamedFunction> functions);
    // The function registered under the name, or null.
    const NamedFunction* function(std::string_view name) const noexcept;

private:
    struct Entry {
        std::string name;
        NamedFunction function;
    };

    std::vector<Entry> mFunctions;
};

}  // namespace platform
