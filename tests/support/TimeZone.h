#pragma once

#include <ctime>

#include "support/ScopedEnvironment.h"

namespace testsupport {

// Pins the local time zone (TZ) for the scope.
class TimeZone {
public:
    explicit TimeZone(const char* zone) : mZone("TZ", zone) { ::tzset(); }
    ~TimeZone() { ::tzset(); }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    ScopedEnvironment mZone;
};

}  // namespace testsupport
