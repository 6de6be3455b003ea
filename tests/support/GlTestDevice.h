#pragma once

#include <memory>

#include "platform/gpu/Context3DProvider.h"
#include "platform/gpu/GlDevice.h"

namespace testsupport {

// The headless GL device every GL test of a process shares (creating one costs tens of
// milliseconds). Fails the calling test's expectations when no device can be made.
std::shared_ptr<platform::GlDevice> sharedGlDevice();

// GL contexts on the shared device; none when no device could be made.
platform::Context3DProvider glProvider();

}  // namespace testsupport
