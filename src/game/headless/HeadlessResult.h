#pragma once

#include <optional>
#include <string>
#include <vector>

namespace game {

// What a headless run did: how many frames it ran, the lines it traced and, when it failed, why
// ("frame <n>: <what>", or "frame limit <n> reached without stop").
struct HeadlessResult {
    int frames = 0;
    std::vector<std::string> lines;
    std::optional<std::string> failure;
};

}  // namespace game
