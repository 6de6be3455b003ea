#pragma once

#include <functional>
#include <string>

namespace vovuvuzo {

// What the engine needs to know about the platform it runs on, and whether the application is
// active: work that must not run in the background is deferred until the next activation.
// Process-wide state; main thread only.
class SystemUtil {
public:
    SystemUtil() = delete;

    // Reads the platform's version text and, when the runtime provides an application object,
    // follows its activation and reads its descriptor. Runs once; a failure while reading the
    // application leaves isAIR() false and is not reported.
    static void initialize();

    // Calls `call` now when the application is active, else at the next activation (in the order
    // of deferral). Each deferred call runs exactly once: when some throw, the others still run
    // and the first error reaches the activation's dispatcher afterwards.
    static void executeWhenApplicationIsActive(std::function<void()> call);

    static bool isApplicationActive();
    // Whether the runtime's application object was found and its descriptor read.
    static bool isAIR();
    // Whether the platform is a desktop one ("WIN", "MAC" or "LNX").
    static bool isDesktop();
    // The first three characters of the version text ("IOS", "LNX", ...).
    static const std::string& platform();
    // The version text from its fifth character on ("17,0,0,0").
    static const std::string& version();

    // Whether the first number of version() is at least 15 (false when there is none). Does not
    // initialise.
    static bool supportsRelaxedTargetClearRequirement();
    // Whether the application descriptor enables a depth and stencil buffer (true unless a
    // descriptor was read that does not). Does not initialise.
    static bool supportsDepthAndStencil();
    static bool supportsVideoTexture();

    // Forgets everything, stops following the application and drops deferred calls.
    static void resetForTesting();

private:
    static void onActivate();
    static void onDeactivate();
};

}  // namespace vovuvuzo
