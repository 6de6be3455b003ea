#include "platform/app/Trace.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {
Trace::Sink& currentSink() {
    static Trace::Sink sink;
    return sink;
}
}  // namespace

void Trace::write(std::string_view line) {
    if (const auto& sink = currentSink()) {
        sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

Trace::Sink Trace::setSink(Sink sink) { return std::exchange(currentSink(), std::move(sink)); }

}  // namespace platform
