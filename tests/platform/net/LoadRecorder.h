#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HTTPStatusEvent.h"
#include "platform/net/IOErrorEvent.h"
#include "platform/net/ProgressEvent.h"
#include "platform/net/SecurityErrorEvent.h"
#include "platform/net/URLLoader.h"
#include "platform/util/LifetimeTracked.h"
#include "support/MainLoopWaits.h"

namespace nettest {

// Records every event a loader raises, with what the checks need from each; a loader that outlives
// its recorder calls it no more.
struct LoadRecorder : platform::LifetimeTracked {
    std::vector<std::string> events;
    std::string errorText;
    int errorID = 0;
    std::optional<platform::HTTPStatusEvent> status;
    std::vector<std::pair<double, double>> progress;

    explicit LoadRecorder(platform::URLLoader& loader) {
        using Listener = platform::URLLoader::NativeListener;
        for (const char* type : {platform::URLLoader::COMPLETE, platform::ProgressEvent::PROGRESS,
                                 platform::IOErrorEvent::IO_ERROR, platform::SecurityErrorEvent::SECURITY_ERROR,
                                 platform::HTTPStatusEvent::HTTP_RESPONSE_STATUS}) {
            loader.addEventListener(type, Listener::of(*this, [this](platform::NativeEvent& event) { record(event); }));
        }
    }

    void record(platform::NativeEvent& event) {
        events.push_back(event.type());
        if (auto* error = dynamic_cast<platform::ErrorEvent*>(&event)) {
            errorText = error->text();
            errorID = error->errorID();
        } else if (auto* progressEvent = dynamic_cast<platform::ProgressEvent*>(&event)) {
            progress.emplace_back(progressEvent->bytesLoaded(), progressEvent->bytesTotal());
        } else if (auto* statusEvent = dynamic_cast<platform::HTTPStatusEvent*>(&event)) {
            status = *statusEvent;
        }
    }

    bool ended() const {
        return !events.empty() && (events.back() == "complete" || events.back() == "ioError" ||
                                   events.back() == "securityError");
    }
};

// How long a network test waits for the event it awaits: the wait ends on the event, so the limit
// only has to be generous enough for a sanitizer build on a loaded machine.
inline constexpr std::chrono::milliseconds EVENT_LIMIT = std::chrono::minutes(2);

inline bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = EVENT_LIMIT) {
    return testsupport::runUntil(done, limit);
}

inline std::string text(const platform::URLLoader& loader) {
    return loader.data() ? std::string(loader.data()->begin(), loader.data()->end()) : std::string();
}

}  // namespace nettest
