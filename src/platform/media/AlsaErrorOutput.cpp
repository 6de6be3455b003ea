#include "platform/media/AlsaErrorOutput.h"

#include <dlfcn.h>

namespace platform {

namespace {

// ALSA's snd_lib_error_handler_t and snd_lib_error_set_handler.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler handler);

void printNothing(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                  const char* /*format*/, ...) {}

}  // namespace

void AlsaErrorOutput::silence() noexcept {
    // The soname SDL loads: one copy of the library, and of its handler, serves both.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_NODELETE);
    if (!library) return;
    if (const auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"))) {
        setHandler(&printNothing);
    }
    // RTLD_NODELETE keeps the library, and the handler set in it, after this handle is closed.
    dlclose(library);
}

}  // namespace platform
