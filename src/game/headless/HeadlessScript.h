#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stage/NativeKeyboardEvent.h"

namespace game {

// The frame-stamped actions of a headless run. One action a line, "<frame> <action> [<argument>]":
// "press up|down", "release up|down", "tap <button name>", "keydown <key>", "keyup <key>",
// "screenshot <png path>" and "stop"; blank lines and lines starting with "#" are skipped. Frames
// count from 1, the first frame of the run, up to FRAME_LIMIT. The keys: "up", "down", "w", "s",
// "enter", "space", "escape", "p" and "l".
//
// Every error about a script takes the form "<source>:<line number>: <what is wrong>", and shows
// what the script holds only quoted and the script's path only escaped (platform::PrintableText),
// so that no script can drive the terminal or flood it.
class HeadlessScript {
public:
    enum class Kind { Press, Release, Tap, KeyDown, KeyUp, Screenshot, Stop };

    // The last frame a script may name: a headless run ends there, and fails when no "stop" came.
    static constexpr int FRAME_LIMIT = 100000;
    // The largest script file read, in bytes (1 MiB).
    static constexpr std::size_t MAX_FILE_BYTES = 1 << 20;

    struct Action {
        int frame;
        Kind kind;
        // "up" or "down" for presses and releases, the button's name for a tap, the key's name for
        // a key going down or up, the file for a screenshot.
        std::string argument;
        // The number of the script's line that holds the action; 0 for an action added in code.
        int line = 0;
    };

    HeadlessScript() = default;
    explicit HeadlessScript(std::vector<Action> actions, std::string source = "script");

    // Raises an ArgumentError "<source>:<line number>: <what is wrong>: "<line>"" for an action it
    // does not know, a frame below 1 or above FRAME_LIMIT, a missing argument, words after the
    // last argument, an arrow other than "up" and "down" or a key it does not know; the line is
    // quoted.
    static HeadlessScript parse(std::string_view text, const std::string& source = "script");
    // The script in the file at `path`, parsed with the path as its source. The file is opened
    // once, and what it is told by the opened file (platform::RegularFileReader): ArgumentError
    // naming the path, before anything is read, when it is not a regular file (a folder, a device,
    // a pipe; a link counts as what it leads to) or holds more than MAX_FILE_BYTES, and when it
    // cannot be read; once parsed, when it has no "stop", as its run could not end before the
    // frame limit.
    static HeadlessScript read(const std::string& path);

    // Where the script came from (the path of its file), as given: for messages, escaped.
    const std::string& source() const noexcept { return mSource; }
    // The error about an action of this script: "<source>:<line>: <problem>".
    std::string errorAt(const Action& action, const std::string& problem) const;

    HeadlessScript& add(int frame, Kind kind, std::string argument = {});

    // The key of that name, as the keyboard reports it; nothing for a name the scripts do not know.
    static std::optional<platform::NativeKeyboardEvent::Key> keyNamed(std::string_view name);
    // The actions in frame order (actions of one frame in the order given).
    const std::vector<Action>& actions() const noexcept { return mActions; }

private:
    std::vector<Action> mActions;
    std::string mSource = "script";
};

}  // namespace game
