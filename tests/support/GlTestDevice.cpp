/*
 * Creates one headless EGL device per process on first use and hands out GL contexts on it.
 */
#include "support/GlTestDevice.h"

#include <string>

#include "platform/gpu/EglHeadlessDevice.h"
#include "platform/gpu/GlContext3D.h"

namespace testsupport {

std::shared_ptr<platform::GlDevice> sharedGlDevice() {
    // The static is made once and kept for later calls, even when create returned null.
    static const std::shared_ptr<platform::GlDevice> device = platform::EglHeadlessDevice::create();
    return device;
}

platform::Context3DProvider glProvider() {
    std::shared_ptr<platform::GlDevice> device = sharedGlDevice();
    // The lambda keeps the device alive and ignores its first argument.
    return [device](const std::string&, const std::string& profile) -> std::shared_ptr<platform::Context3D> {
        if (!device) return nullptr;
        return std::make_shared<platform::GlContext3D>(device, profile);
    };
}

}  // namespace testsupport
