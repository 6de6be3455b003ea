#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace assetgen {

// C++ source text that compiles files into a program: one constant byte array per file.
class EmbeddedSource {
public:
    using File = std::pair<std::string, std::vector<std::uint8_t>>;  // array name, bytes

    EmbeddedSource() = delete;

    // `purpose` becomes the opening comment.
    static std::string arrays(std::string_view purpose, const std::vector<File>& files);
};

}  // namespace assetgen
