#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One HTTP header: its name as the server sent it and its value.
struct URLRequestHeader {
    std::string name;
    std::string value;

    bool operator==(const URLRequestHeader&) const = default;
};

// Whether two header names (or other HTTP tokens) are the same, compared without regard to ASCII case.
bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept;

// The value of the first header called `name`, compared without regard to case (HTTP names are
// case-insensitive, and HTTP/2 sends them in lower case).
std::optional<std::string> findHeader(const std::vector<URLRequestHeader>& headers, std::string_view name);

}  // namespace platform
