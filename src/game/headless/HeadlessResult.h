#pragma once

#include <optional>
#include <string>
#include <vector>

namespace game {

// What a headless run did: how many frames it ran, the lines it traced and, when it failed, why
// ("<script>:<line>: frame <n>: <what>" for an action of the script that failed, "frame <n>: <what>"
// for a broken invariant, or "frame limit <n> reached without stop"), printable as it stands: the
// outside text in it (the script's name, its arguments, a platform message) is escaped or quoted
// once, where it entered (platform::PrintableText). When the process was spawned
// with its spawn time in the environment (platform::LaunchStopwatch), also the milliseconds from
// the spawn until the frame that first showed the title panel had been presented.
struct HeadlessResult {
    int frames = 0;
    std::vector<std::string> lines;
    std::optional<std::string> failure;
    std::optional<double> launchToTitleMs;
};

}  // namespace game
