/*
 * Traces an uncaught error as one line: the error's name (or "Error" for a standard exception), a
 * colon, then its message.
 */
#include "platform/app/UncaughtErrors.h"

#include <string>

#include "platform/app/Trace.h"

namespace platform {

void UncaughtErrors::report(const Error& error) { trace(std::string(error.name()) + ": " + error.message()); }

void UncaughtErrors::report(const std::exception& error) { trace(std::string("Error: ") + error.what()); }

}  // namespace platform
