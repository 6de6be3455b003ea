#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ext/ExtensionContext.h"
#include "platform/ext/StatusEvent.h"
#include "platform/util/LifetimeTracked.h"

namespace testsupport {

// Header-only. Writes down each status event of an extension context as "code level".
class StatusEventLog : public platform::LifetimeTracked {
public:
    explicit StatusEventLog(platform::ExtensionContext& context) {
        context.addEventListener(platform::StatusEvent::STATUS,
                                 platform::ExtensionContext::NativeListener::of(*this, [this](platform::NativeEvent& event) {
                                     const auto& status = dynamic_cast<const platform::StatusEvent&>(event);
                                     mEvents.push_back(status.code() + " " + status.level());
                                 }));
    }
    StatusEventLog(const StatusEventLog&) = delete;
    StatusEventLog& operator=(const StatusEventLog&) = delete;

    // The events since the last take, forgotten here.
    std::vector<std::string> take() { return std::exchange(mEvents, {}); }

private:
    std::vector<std::string> mEvents;
};

}  // namespace testsupport
