#pragma once

#include <string>
#include <string_view>

namespace diagnostics {

// The level-generation log: turn-numbered text kept in memory, restarted at every new run. Each
// entry of a turn begins with "[turn.entry] ". Main thread only.
class Glog {
public:
    Glog() = delete;

    // The text written since the last start.
    static const std::string& log() noexcept;
    // Appends the text and a line break.
    static void addlog(std::string_view text);
    // Empties the text, writes the start line and begins turn 1.
    static void start();
    static void end() {}
    // Begins the next turn.
    static void turnOver();
    // A new level part of `blockCount` obstacles, read from the level string.
    static void newPart(int blockCount, std::string_view levelString);
    // A new obstacle: its factor, model and stacked height.
    static void newBlock(int factor, int model, int stackBlockY);

private:
    // The next entry's "[turn.entry] ".
    static std::string header();
};

}  // namespace diagnostics
