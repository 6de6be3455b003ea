#include "platform/stage/WindowDisplay.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/stage/WindowIdentity.h"
#include "platform/util/Error.h"
#include "platform/util/PrintableText.h"

namespace platform {

namespace {

// The environment variables naming a display, each with SDL's video driver for it.
constexpr struct {
    const char* variable;
    const char* driver;
} DISPLAY_KINDS[] = {{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}};

// The value of an environment variable, empty when it is not set.
std::string_view environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Appends `item` to a list of items separated by `separator`.
void append(std::string& list, std::string_view separator, const std::string& item) {
    if (!list.empty()) list += separator;
    list += item;
}

Error noDisplay(const std::string& reason) {
    return Error("no display can show the window: " + reason +
                 "; to play without a window: quartzmeadow --headless --script FILE");
}

// Starts SDL's video with the drivers of the displays named; throws when none is named or none
// starts.
void startOnNamedDisplays() {
    std::string drivers;
    std::string displays;
    for (const auto& kind : DISPLAY_KINDS) {
        const std::string_view value = environmentValue(kind.variable);
        if (value.empty()) continue;
        append(drivers, ",", kind.driver);
        append(displays, " and ", std::string(kind.variable) + "=" + PrintableText::quoted(value));
    }
    if (drivers.empty()) throw noDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw noDisplay(displays + " cannot be opened");
}

}  // namespace

WindowDisplay::WindowDisplay() {
    WindowIdentity::nameBeforeVideoStarts();
    const std::string_view chosen = environmentValue("SDL_VIDEODRIVER");
    if (chosen.empty()) {
        startOnNamedDisplays();
    } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw noDisplay("SDL_VIDEODRIVER=" + PrintableText::quoted(chosen) + " cannot start (" +
                        PrintableText::escaped(SDL_GetError()) + ")");
    }
}

WindowDisplay::~WindowDisplay() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

}  // namespace platform
