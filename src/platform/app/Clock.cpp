#include "platform/app/Clock.h"

#include <utility>

#include "platform/app/RealClock.h"

namespace platform {

namespace {
std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> clock;
    return clock;
}
}  // namespace

Clock& Clock::current() {
    auto& clock = installed();
    if (!clock) clock = std::make_shared<RealClock>();
    return *clock;
}

std::shared_ptr<Clock> Clock::install(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<RealClock>();
    return std::exchange(installed(), std::move(clock));
}

}  // namespace platform
