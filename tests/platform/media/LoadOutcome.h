#pragma once

#include <string>
#include <vector>

#include "platform/media/Loader.h"
#include "platform/media/LoaderInfo.h"
#include "platform/util/ErrorEvent.h"

namespace mediatest {

// What a loader reported: the types of its completion and error events, and the last error's text.
struct LoadOutcome {
    std::vector<std::string> events;
    std::string errorText;

    // Records the loader's events here from now on; this outcome must outlive the loader's loads.
    void listenTo(platform::Loader& loader) {
        using platform::LoaderInfo;
        loader.contentLoaderInfo().addEventListener(
            LoaderInfo::COMPLETE,
            LoaderInfo::NativeListener::of([this](platform::NativeEvent& event) { events.push_back(event.type()); }));
        loader.contentLoaderInfo().addEventListener(
            LoaderInfo::IO_ERROR, LoaderInfo::NativeListener::of([this](platform::NativeEvent& event) {
                events.push_back(event.type());
                errorText = static_cast<platform::ErrorEvent&>(event).text();
            }));
    }
};

}  // namespace mediatest
