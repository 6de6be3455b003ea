#pragma once

namespace platform {

// What the native side's calls into the bridge report: OK, or why nothing was done.
enum class ExtensionResult {
    OK,
    // The argument is of another kind than the reader reads.
    TYPE_MISMATCH,
    // A null or unknown handle (a context that was disposed).
    INVALID_ARGUMENT,
};

}  // namespace platform
