#pragma once

#include <cstddef>
#include <string>

#include "platform/util/Error.h"

namespace platform {

// AMF3 data that cannot be read: truncated, an unknown or unsupported marker, a reference or a
// length that leads past what was read, nesting beyond the reader's limit. The message and
// offset() name the byte where reading failed, counted from the start of the data.
class Amf3Error : public Error {
public:
    Amf3Error(std::size_t offset, const std::string& reason)
        : Error("AMF3 data invalid at byte " + std::to_string(offset) + ": " + reason), mOffset(offset) {}

    std::size_t offset() const noexcept { return mOffset; }
    const char* name() const noexcept override { return "Amf3Error"; }

private:
    std::size_t mOffset;
};

}  // namespace platform
