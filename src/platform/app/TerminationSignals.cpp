#include "platform/app/TerminationSignals.h"

#include <unistd.h>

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
// the one being rewritten.
std::array<std::string, 2> waitTexts;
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

// Only calls that are safe in a signal handler: write and _exit.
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

}  // namespace

void TerminationSignals::install() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : SIGNALS) sigaction(signal, &action, nullptr);
}

void TerminationSignals::waitFor(const std::string& text) {
    if (text.empty()) {
        waitText.store(STARTING);
        return;
    }
    std::string& free = waitTexts[static_cast<std::size_t>(nextText.fetch_xor(1))];
    free = text;
    waitText.store(free.c_str());
}

void TerminationSignals::loopStarts() noexcept { loopRuns.store(true); }

bool TerminationSignals::take() noexcept { return noted.exchange(false); }

}  // namespace platform
