#pragma once

namespace platform {

// How a FileStream opens its file.
enum class FileMode {
    // Reads the existing file.
    READ,
    // Writes the file anew: what is written replaces the old content when the stream closes.
    WRITE,
};

}  // namespace platform
