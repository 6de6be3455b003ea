#pragma once

#include <functional>
#include <string>
#include <string_view>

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
//
// The process says why it ends once: the first reason said wins. A process that ends for a reason
// of its own says it through sayEnding(); a signal that comes after that (until the loop runs) ends
// the process at once with that reason's status and no line of its own, and one that came first
// said its line and ends the process, so that the process's reason is not said.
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

    // The process ends with `status` for the reason `text` says (whole lines, written to the standard
    // error as they are, after what the standard output holds), unless the process already said why
    // it ends, which stays the one reason said. Where a signal said why first, it is ending the
    // process: this never returns. The three signals wait on the calling thread while the text is
    // written, and a handler on another thread waits for the text written whole before it ends the
    // process.
    static void sayEnding(std::string_view text, int status);
    // The same where `say` says the reason (a trace line, say); it is not called when the process
    // already said why it ends.
    static void sayEnding(int status, const std::function<void()>& say);
};

}  // namespace platform
