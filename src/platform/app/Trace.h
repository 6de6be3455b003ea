#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The runtime's trace output: one line per call, to standard error unless a sink is installed
// (tests capture lines; the log console mirrors them). On standard error a line's control
// characters and invalid UTF-8 are shown escaped (platform::PrintableText::escapedLines).
class Trace {
public:
    using Sink = std::function<void(std::string_view line)>;

    static void write(std::string_view line);
    // Installs a sink and returns the previous one; an empty sink restores standard error.
    static Sink setSink(Sink sink);
};

inline void trace(std::string_view line) { Trace::write(line); }

}  // namespace platform
