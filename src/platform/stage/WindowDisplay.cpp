#include "platform/stage/WindowDisplay.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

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

// A display that answers may still fail a connection now and then (a busy server, a machine with
// every core taken): it is tried once more after this pause before the game gives up.
constexpr std::chrono::milliseconds RETRY_PAUSE(200);

// SDL's own reason for its last failure, fit for one line.
std::string sdlReason() { return "(" + PrintableText::escaped(SDL_GetError()) + ")"; }

// Starts SDL's video, trying a second time after a pause when the first fails; false when both do.
bool startVideo() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    std::this_thread::sleep_for(RETRY_PAUSE);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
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
    if (!startVideo()) throw noDisplay(displays + " cannot be opened " + sdlReason());
}

}  // namespace

WindowDisplay::WindowDisplay() {
    WindowIdentity::nameBeforeVideoStarts();
    const std::string_view chosen = environmentValue("SDL_VIDEODRIVER");
    if (chosen.empty()) {
        startOnNamedDisplays();
    } else if (!startVideo()) {
        throw noDisplay("SDL_VIDEODRIVER=" + PrintableText::quoted(chosen) + " cannot start " + sdlReason());
    }
}

WindowDisplay::~WindowDisplay() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

}  // namespace platform
