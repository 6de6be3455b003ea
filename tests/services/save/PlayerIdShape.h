#pragma once

#include <string>

namespace savetest {

// 36 characters: upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by "-".
inline bool hasPlayerIdShape(const std::string& id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool upperHex = (id[i] >= '0' && id[i] <= '9') || (id[i] >= 'A' && id[i] <= 'F');
        if (dash ? id[i] != '-' : !upperHex) return false;
    }
    return true;
}

}  // namespace savetest
