#pragma once

namespace platform {

// When a Loader decodes a picture: ON_DEMAND on the main thread before announcing it, ON_LOAD on a
// background thread (ImageDecodeWorkers), so the main loop keeps running meanwhile.
class ImageDecodingPolicy {
public:
    static constexpr const char* ON_DEMAND = "onDemand";
    static constexpr const char* ON_LOAD = "onLoad";

    ImageDecodingPolicy() = delete;
};

}  // namespace platform
