#pragma once

namespace platform {

// How a URLLoader hands over what it loaded: raw bytes (data()) or UTF-8 text (text()).
struct URLLoaderDataFormat {
    URLLoaderDataFormat() = delete;

    static constexpr const char* BINARY = "binary";
    static constexpr const char* TEXT = "text";
};

}  // namespace platform
