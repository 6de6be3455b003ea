#pragma once

#include <string>

namespace platform {

// SIGINT, SIGTERM and SIGHUP in the game's executable, from install() on. Until the window's run
// loop starts (loopStarts()) each ends the process at once with one line on the standard error
// and status 1: the window game has not read or written its records yet, and a display that never
// answers holds the process in a call that only a signal can leave. The line says what the
// process was busy with (waitFor()); the headless game, which runs no such loop, ends so too, as
// its files are only ever replaced whole. Once the loop runs each is noted instead, and the
// window's stage asks to close its window as its close button does (take()). Installed before
// SDL's video starts, so SDL leaves the signals to it. A signal ignored when the process starts
// (`nohup`, a shell's background job) stays ignored. The handler reads nothing that exit() destroys,
// so a signal that arrives while the process ends is said as any other. Any thread may receive them;
// the other functions are for the main thread.
class TerminationSignals {
public:
    TerminationSignals() = delete;

    static void install();
    // What the process is busy with now, said after the signal's name in the line that ends it
    // (": " and the text, its first 1023 bytes); empty for starting in general.
    static void waitFor(const std::string& text);
    static void loopStarts() noexcept;
    // Whether a signal arrived while the loop ran, since the last call.
    static bool take() noexcept;
};

}  // namespace platform
