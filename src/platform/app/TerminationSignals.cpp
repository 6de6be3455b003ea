#include "platform/app/TerminationSignals.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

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

void writeAll(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "SIGHUP";
    }
}

// Only calls that are safe in a signal handler (write and _exit), and only data that lives as long as
// the process: literals and the arrays above.
void onSignal(int signal) {
    if (loopRuns.load()) {
        noted.store(true);
        return;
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

}  // namespace

void TerminationSignals::install() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    // One signal's line is written whole before another's handler runs.
    sigemptyset(&action.sa_mask);
    for (const int signal : SIGNALS) sigaddset(&action.sa_mask, signal);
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

}  // namespace platform
