/*
 * Loads the software GL driver once per process and pins it with RTLD_NODELETE, so GL teardown
 * cannot unload it.
 */
#include "platform/gpu/SoftwareGlDriver.h"

#include <dlfcn.h>

#include <initializer_list>

namespace platform {

void SoftwareGlDriver::keepLoaded() noexcept {
    static const bool loaded = [] {
        for (const char* path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                 "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"}) {
            // The first path that opens ends the search.
            if (dlopen(path, RTLD_NOW | RTLD_NODELETE)) return true;
        }
        return false;
    }();
    static_cast<void>(loaded);
}

}  // namespace platform
