#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net/URLOpener.h"

namespace testsupport {

// Installs, for the scope, a URL opener that only writes down the addresses it is asked to open.
class RecordingURLOpener {
public:
    RecordingURLOpener() : mRecorder(std::make_shared<Recorder>()), mPrevious(platform::URLOpener::install(mRecorder)) {}
    ~RecordingURLOpener() { platform::URLOpener::install(mPrevious); }
    RecordingURLOpener(const RecordingURLOpener&) = delete;
    RecordingURLOpener& operator=(const RecordingURLOpener&) = delete;

    const std::vector<std::string>& opened() const noexcept { return mRecorder->urls; }

private:
    struct Recorder : platform::URLOpener {
        std::vector<std::string> urls;
        void open(const std::string& url, Failure /*onFailure*/) override { urls.push_back(url); }
    };

    std::shared_ptr<Recorder> mRecorder;
    std::shared_ptr<platform::URLOpener> mPrevious;
};

}  // namespace testsupport
