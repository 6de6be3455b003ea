#include "support/GlTestDevice.h"

#include <dlfcn.h>

#include <string>

#include "platform/gpu/EglHeadlessDevice.h"
#include "platform/gpu/GlContext3D.h"

namespace testsupport {

// Mesa's software driver leaves a small allocation behind when a window's GL teardown unloads it,
// which LeakSanitizer then reports with no way to attribute it. Kept mapped for the whole process,
// the driver keeps that allocation reachable: no report, and no suppression that could hide ours.
void keepMesaDriverMapped() {
    static const bool mapped = [] {
        for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                 "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"}) {
            if (dlopen(path, RTLD_NOW | RTLD_NODELETE)) return true;
        }
        return false;
    }();
    static_cast<void>(mapped);
}

std::shared_ptr<platform::GlDevice> sharedGlDevice() {
    static const std::shared_ptr<platform::GlDevice> device = platform::EglHeadlessDevice::create();
    return device;
}

platform::Context3DProvider glProvider() {
    std::shared_ptr<platform::GlDevice> device = sharedGlDevice();
    return [device](const std::string&, const std::string& profile) -> std::shared_ptr<platform::Context3D> {
        if (!device) return nullptr;
        return std::make_shared<platform::GlContext3D>(device, profile);
    };
}

}  // namespace testsupport
