#pragma once

namespace platform {

// The HTTP methods a URLRequest can use.
struct URLRequestMethod {
    URLRequestMethod() = delete;

    static constexpr const char* GET = "GET";
    static constexpr const char* POST = "POST";
};

}  // namespace platform
