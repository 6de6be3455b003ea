/*
 * Notes SIGHUP in an atomic flag through a handler installed only over the default action, and
 * restores the previous action on destruction; take reads and clears the flag.
 */
#include "platform/app/HangupSignal.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> hungUp{false};

void noteHangup(int /*signal*/) { hungUp.store(true); }

}  // namespace

HangupSignal::HangupSignal() {
    // Cleared so that a hangup noted under an earlier instance is not reported.
    hungUp.store(false);
    sigaction(SIGHUP, nullptr, &mPrevious);
    if (mPrevious.sa_handler != SIG_DFL || (mPrevious.sa_flags & SA_SIGINFO) != 0) return;
    mInstalled = true;
    struct sigaction action {};
    action.sa_handler = noteHangup;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

HangupSignal::~HangupSignal() {
    if (mInstalled) sigaction(SIGHUP, &mPrevious, nullptr);
}

bool HangupSignal::take() noexcept { return hungUp.exchange(false); }

}  // namespace platform
