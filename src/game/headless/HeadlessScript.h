#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The frame-stamped actions of a headless run. One action a line, "<frame> <action> [<argument>]":
// "press up|down", "release up|down", "tap <button name>", "screenshot <png path>" and "stop";
// blank lines and lines starting with "#" are skipped. Frames count from 1, the first frame of
// the run, up to FRAME_LIMIT.
class HeadlessScript {
public:
    enum class Kind { Press, Release, Tap, Screenshot, Stop };

    // The last frame a script may name: a headless run ends there, and fails when no "stop" came.
    static constexpr int FRAME_LIMIT = 100000;
    // How much of a bad line an error quotes, in characters.
    static constexpr std::size_t QUOTED_LINE_LENGTH = 80;

    struct Action {
        int frame;
        Kind kind;
        // "up" or "down" for presses and releases, the button's name for a tap, the file for a
        // screenshot.
        std::string argument;
    };

    HeadlessScript() = default;
    explicit HeadlessScript(std::vector<Action> actions);

    // Raises an ArgumentError "<source>:<line number>: <what is wrong>: "<line>"" for an action it
    // does not know, a frame below 1 or above FRAME_LIMIT, a missing argument, words after the
    // last argument or an arrow other than "up" and "down". The line is quoted up to
    // QUOTED_LINE_LENGTH characters, its control bytes escaped as \xNN.
    static HeadlessScript parse(std::string_view text, const std::string& source = "script");
    // The script in the file at `path`, parsed with the path as its source. ArgumentError naming
    // the path when it is a folder or cannot be read.
    static HeadlessScript read(const std::string& path);

    HeadlessScript& add(int frame, Kind kind, std::string argument = {});
    // The actions in frame order (actions of one frame in the order given).
    const std::vector<Action>& actions() const noexcept { return mActions; }

private:
    std::vector<Action> mActions;
};

}  // namespace game
