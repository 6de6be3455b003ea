#include "platform/stage/DisplayConnectionLoss.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/app/NativeApplication.h"
#include "platform/app/TerminationSignals.h"
#include "platform/app/Trace.h"

namespace platform {

// SDL loads Xlib itself when its X11 driver starts: the handler goes into that same library.
DisplayConnectionLoss::DisplayConnectionLoss() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "x11") return;
    mLibrary = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!mLibrary) return;
    mSetHandler = reinterpret_cast<SetHandler>(dlsym(mLibrary, "XSetIOErrorHandler"));
    if (mSetHandler) mPrevious = mSetHandler(&DisplayConnectionLoss::exitOnLoss);
}

DisplayConnectionLoss::~DisplayConnectionLoss() {
    if (mSetHandler) mSetHandler(mPrevious);
    if (mLibrary) dlclose(mLibrary);
}

int DisplayConnectionLoss::exitOnLoss(void* /*display*/) {
    // The one reason said: a signal that comes while the application exits says nothing more.
    TerminationSignals::sayEnding(
        1, [] { trace("[platform] The connection to the display is lost: the application exits"); });
    if (const auto application = NativeApplication::nativeApplication()) application->notifyExiting();
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace platform
