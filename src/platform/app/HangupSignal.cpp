#include "platform/app/HangupSignal.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> hungUp{false};

void noteHangup(int /*signal*/) { hungUp.store(true); }

}  // namespace

HangupSignal::HangupSignal() {
    hungUp.store(false);
    struct sigaction action {};
    action.sa_handler = noteHangup;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, &mPrevious);
}

HangupSignal::~HangupSignal() { sigaction(SIGHUP, &mPrevious, nullptr); }

bool HangupSignal::take() noexcept { return hungUp.exchange(false); }

}  // namespace platform
