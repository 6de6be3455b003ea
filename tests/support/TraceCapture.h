#pragma once

#include <string>
#include <vector>

#include "platform/app/Trace.h"

namespace testsupport {

// Collects every trace line written while it exists, then restores the previous sink.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    const std::vector<std::string>& lines() const { return mLines; }
    bool contains(const std::string& fragment) const;

private:
    std::vector<std::string> mLines;
    platform::Trace::Sink mPrevious;
};

}  // namespace testsupport
