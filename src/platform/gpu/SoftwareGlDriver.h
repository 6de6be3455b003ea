#pragma once

namespace platform {

// Mesa's software GL driver, as loaded by the GL of a window (EGL or GLX) or of a headless device.
class SoftwareGlDriver {
public:
    SoftwareGlDriver() = delete;

    // Keeps the driver loaded until the process ends, where it is installed; nothing otherwise.
    // The GL teardown of the last window, and eglTerminate at exit, unload it and with it the code
    // of a small allocation it keeps: LeakSanitizer then reports that allocation as lost, with a
    // stack that names no library a suppression could match. Kept loaded, the allocation stays
    // reachable, and nothing is hidden that could be a leak of ours. It also spares a process that
    // opens many contexts (tests, benchmarks) loading the driver again for each.
    static void keepLoaded() noexcept;
};

}  // namespace platform
