#pragma once

#include <string>

#include "platform/media/ImageDecodingPolicy.h"

namespace platform {

// How a Loader loads: whether it checks a policy file (kept for callers; loading bytes needs
// none) and when it decodes pictures (ImageDecodingPolicy).
class LoaderContext {
public:
    bool checkPolicyFile = false;
    std::string imageDecodingPolicy = ImageDecodingPolicy::ON_DEMAND;
};

}  // namespace platform
