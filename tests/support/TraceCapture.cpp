/*
 * Installs a sink that stores each trace line, keeping the replaced sink to put back on
 * destruction.
 */
#include "support/TraceCapture.h"

#include <algorithm>

namespace testsupport {

TraceCapture::TraceCapture()
    : mPrevious(platform::Trace::setSink([this](std::string_view line) { mLines.emplace_back(line); })) {}

TraceCapture::~TraceCapture() { platform::Trace::setSink(std::move(mPrevious)); }

bool TraceCapture::contains(const std::string& fragment) const {
    // Matches a substring of any line; an empty fragment matches once any line exists.
    return std::any_of(mLines.begin(), mLines.end(),
                       [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
}

}  // namespace testsupport
