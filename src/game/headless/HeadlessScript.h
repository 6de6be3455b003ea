#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace game {

// The frame-stamped actions of a headless run. One action a line, "<frame> <action> [<argument>]":
// "press up|down", "release up|down", "tap <button name>", "screenshot <png path>" and "stop";
// blank lines and lines starting with "#" are skipped. Frames count from 1, the first frame of
// the run.
class HeadlessScript {
public:
    enum class Kind { Press, Release, Tap, Screenshot, Stop };

    struct Action {
        int frame;
        Kind kind;
        // "up" or "down" for presses and releases, the button's name for a tap, the file for a
        // screenshot.
        std::string argument;
    };

    HeadlessScript() = default;
    explicit HeadlessScript(std::vector<Action> actions);

    // Raises an ArgumentError naming the line for an action it does not know, a frame below 1, a
    // missing argument or an arrow other than "up" and "down".
    static HeadlessScript parse(std::string_view text);

    HeadlessScript& add(int frame, Kind kind, std::string argument = {});
    // The actions in frame order (actions of one frame in the order given).
    const std::vector<Action>& actions() const noexcept { return mActions; }

private:
    std::vector<Action> mActions;
};

}  // namespace game
