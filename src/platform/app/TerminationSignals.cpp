#include "platform/app/TerminationSignals.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>

namespace platform {

namespace {

constexpr std::array<int, 3> SIGNALS = {SIGINT, SIGTERM, SIGHUP};
constexpr const char* STARTING = "the game was starting";

std::atomic<bool> loopRuns{false};
std::atomic<bool> noted{false};
// What the process waits for: two texts in turn, so that the one a signal may be reading is never
// the one being rewritten. Plain arrays, which exit() never destroys: a signal that arrives while the
// process ends still reads its text whole.
std::array<std::array<char, 1024>, 2> waitTexts{};
std::atomic<const char*> waitText{STARTING};
std::atomic<int> nextText{0};

// Who says why the process ends: nobody yet, the process (while it writes its reason, then once it
// wrote it) or a signal's handler. The first to leave NOBODY is the only one that says it.
enum Ending : int { NOBODY, PROCESS_SAYING, PROCESS_SAID, SIGNAL_SAYING };
std::atomic<int> ending{NOBODY};
// The status the process ends with for the reason it said; read once it is said.
std::atomic<int> endingStatus{1};
// How long a handler waits for the process to finish writing its reason on another thread (a
// standard error that nobody reads never lets it).
constexpr int SAYING_WAIT_MS = 5000;

void writeAll(const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void writeAll(const char* text) { writeAll(text, std::strlen(text)); }

const char* signalName(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "SIGHUP";
    }
}

// The process said why it ends, or says it now on another thread (the one saying it holds the
// signals back): once that is written whole, the process ends with its status, without a line.
[[noreturn]] void endAsTheProcessSaid() {
    const timespec millisecond{0, 1000000};
    for (int waited = 0; ending.load() == PROCESS_SAYING && waited < SAYING_WAIT_MS; ++waited) {
        ::nanosleep(&millisecond, nullptr);
    }
    ::_exit(endingStatus.load());
}

// Only calls that are safe in a signal handler (write, nanosleep and _exit), and only data that lives
// as long as the process: literals and the arrays and atomics above.
void onSignal(int signal) {
    if (loopRuns.load()) {
        noted.store(true);
        return;
    }
    int said = NOBODY;
    if (!ending.compare_exchange_strong(said, SIGNAL_SAYING)) {
        // Another signal's handler, on another thread, says its line and ends the process.
        if (said == SIGNAL_SAYING) return;
        endAsTheProcessSaid();
    }
    writeAll("quartzmeadow: ended by ");
    writeAll(signalName(signal));
    writeAll(": ");
    writeAll(waitText.load());
    writeAll("\n");
    ::_exit(1);
}

// Whether the signal is ignored now: at launch, as the one who started the process asked.
bool ignored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
           current.sa_handler == SIG_IGN;
}

sigset_t terminationSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : SIGNALS) sigaddset(&signals, signal);
    return signals;
}

}  // namespace

void TerminationSignals::install() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    // One signal's line is written whole before another's handler runs.
    action.sa_mask = terminationSignals();
    for (const int signal : SIGNALS) {
        if (!ignored(signal)) sigaction(signal, &action, nullptr);
    }
}

void TerminationSignals::waitFor(const std::string& text) {
    if (text.empty()) {
        waitText.store(STARTING);
        return;
    }
    auto& free = waitTexts[static_cast<std::size_t>(nextText.fetch_xor(1))];
    const std::size_t length = std::min(text.size(), free.size() - 1);
    std::copy_n(text.data(), length, free.data());
    free[length] = '\0';
    waitText.store(free.data());
}

void TerminationSignals::loopStarts() noexcept { loopRuns.store(true); }

bool TerminationSignals::take() noexcept { return noted.exchange(false); }

void TerminationSignals::sayEnding(std::string_view text, int status) {
    sayEnding(status, [text] { writeAll(text.data(), text.size()); });
}

// The signals wait on this thread from the claim until the reason is said, so that no handler
// interrupts it here; one that runs on another thread meanwhile waits for it (endAsTheProcessSaid).
void TerminationSignals::sayEnding(int status, const std::function<void()>& say) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const sigset_t signals = terminationSignals();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &signals, &previous);
    int said = NOBODY;
    if (!ending.compare_exchange_strong(said, PROCESS_SAYING)) {
        // A signal's handler on another thread says its line and ends the process.
        if (said == SIGNAL_SAYING) {
            for (;;) ::pause();
        }
        // The process said why it ends already: that stays the one reason said.
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return;
    }
    endingStatus.store(status);
    try {
        say();
    } catch (...) {
        ending.store(PROCESS_SAID);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
    std::cerr.flush();
    std::fflush(nullptr);
    ending.store(PROCESS_SAID);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace platform
