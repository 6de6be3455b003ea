#pragma once

#include <exception>

#include "platform/util/Error.h"

namespace platform {

// The platform boundary for errors nobody caught: an error escaping a native event handler, a
// timer, a later-turn task or a frame is traced as the runtime reports an uncaught error
// ("RangeError: text", "Error: text"), and the caller goes on.
class UncaughtErrors {
public:
    UncaughtErrors() = delete;

    // Calls `call`; returns false when an error escaped it (and was traced).
    template <class Call>
    static bool run(Call&& call) {
        try {
            call();
            return true;
        } catch (const Error& error) {
            report(error);
        } catch (const std::exception& error) {
            report(error);
        }
        return false;
    }

    static void report(const Error& error);
    static void report(const std::exception& error);
};

}  // namespace platform
