#pragma once

#include <csignal>

namespace platform {

// While one exists, SIGHUP (the terminal the process was started from went away) no longer ends
// the process at once: it is noted, so that the owner can end the application as it ends on
// SIGTERM, through its orderly exit. The handling in force before comes back when it goes. A
// SIGHUP that is handled already (TerminationSignals) or ignored (`nohup`) is left as it is, as SDL
// leaves SIGINT and SIGTERM. One at a time; main thread only.
class HangupSignal {
public:
    HangupSignal();
    ~HangupSignal();
    HangupSignal(const HangupSignal&) = delete;
    HangupSignal& operator=(const HangupSignal&) = delete;

    // Whether SIGHUP arrived since the last call.
    static bool take() noexcept;

private:
    struct sigaction mPrevious {};
    bool mInstalled = false;
};

}  // namespace platform
