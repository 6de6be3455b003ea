/*
 * Reads the spawn time from the environment and subtracts it from the current steady clock
 * reading.
 */
#include "platform/app/LaunchStopwatch.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace platform {

std::optional<double> LaunchStopwatch::millisecondsSinceSpawn() {
    // Read before the variable is parsed, so the parsing is not counted in the figure.
    const auto now = std::chrono::steady_clock::now();
    const char* text = std::getenv(SPAWNED_AT);
    if (!text) return std::nullopt;
    const std::string_view digits(text);
    std::int64_t nanoseconds = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), nanoseconds);
    // Anything after the number, such as a trailing space, gives nullopt like a parse error does.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    const std::chrono::steady_clock::time_point spawned{std::chrono::nanoseconds(nanoseconds)};
    return std::chrono::duration<double, std::milli>(now - spawned).count();
}

}  // namespace platform
