/*
 * Keeps the process-wide default timeouts in one function-local static, so every getter, setter
 * and reset works on the same pair. Each setter passes its value through checkedTimeout before
 * storing it.
 */
#include "platform/net/URLRequestDefaults.h"

#include <cmath>

#include "platform/util/Error.h"

namespace platform {

namespace {

struct Timeouts {
    double connect = URLRequestDefaults::CONNECT_TIMEOUT;
    double total = URLRequestDefaults::TOTAL_TIMEOUT;
};

// The static is created on first use; reset overwrites it with a freshly defaulted Timeouts rather
// than making a new object.
Timeouts& timeouts() noexcept {
    static Timeouts current;
    return current;
}

}  // namespace

double URLRequestDefaults::connectTimeout() noexcept { return timeouts().connect; }

void URLRequestDefaults::setConnectTimeout(double milliseconds) { timeouts().connect = checkedTimeout(milliseconds); }

double URLRequestDefaults::totalTimeout() noexcept { return timeouts().total; }

void URLRequestDefaults::setTotalTimeout(double milliseconds) { timeouts().total = checkedTimeout(milliseconds); }

void URLRequestDefaults::reset() noexcept { timeouts() = Timeouts{}; }

double URLRequestDefaults::checkedTimeout(double milliseconds) {
    // NaN, infinities, zero and negatives are refused, so a stored timeout is positive and finite.
    if (!std::isfinite(milliseconds) || milliseconds <= 0.0) {
        throw RangeError("A timeout must be a positive number of milliseconds.");
    }
    return milliseconds;
}

}  // namespace platform
