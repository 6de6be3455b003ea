#include "support/GlTestDevice.h"

#include <dlfcn.h>

#include "platform/gpu/EglHeadlessDevice.h"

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

}  // namespace testsupport
