#pragma once

namespace platform {

// How a URLLoader hands over what it loaded. Only raw bytes are offered.
struct URLLoaderDataFormat {
    URLLoaderDataFormat() = delete;

    static constexpr const char* BINARY = "binary";
};

}  // namespace platform
