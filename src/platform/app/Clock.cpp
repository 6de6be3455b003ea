#include "platform/app/Clock.h"

#include <chrono>
#include <utility>

#include "platform/app/RealClock.h"

namespace platform {

namespace {
std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> clock;
    return clock;
}
}  // namespace

double Clock::dateMilliseconds() const {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::floor<std::chrono::milliseconds>(now).count());
}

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
