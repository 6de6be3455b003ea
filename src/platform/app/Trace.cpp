#include "platform/app/Trace.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/util/PrintableText.h"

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
    // Lines quote outside text (reply headers, settings, record contents): nothing of it may drive
    // the terminal.
    const std::string printable = PrintableText::escapedLines(line);
    std::fwrite(printable.data(), 1, printable.size(), stderr);
    std::fputc('\n', stderr);
}

Trace::Sink Trace::setSink(Sink sink) { return std::exchange(currentSink(), std::move(sink)); }

}  // namespace platform
