#include "platform/stage/WindowDisplay.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "platform/app/TerminationSignals.h"
#include "platform/stage/DisplayProbe.h"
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

std::string noDisplayText(const std::string& reason) {
    return "no display can show the window: " + reason +
           "; to play without a window: quartzmeadow --headless --script FILE";
}

Error noDisplay(const std::string& reason) { return Error(noDisplayText(reason)); }

// What is said when the X display breaks the connection while SDL opens it; set before SDL opens it.
std::string& brokenWhileOpening() {
    static std::string line;
    return line;
}

// Xlib's I/O error handler while SDL opens the display: Xlib ends the process when it returns, so
// the game says why in its own line and ends it before that.
int sayBrokenWhileOpening(Display* /*display*/) {
    TerminationSignals::sayEnding("quartzmeadow: " + brokenWhileOpening() + "\n", 1);
    ::_exit(1);
}

// What DisplayProbe says of a display that does not answer.
std::string whyNot(const DisplayProbe::Answer& answer) {
    switch (answer.outcome) {
    case DisplayProbe::Outcome::Refused: return "refuses the connection (" + answer.reason + ")";
    case DisplayProbe::Outcome::AuthorisationRefused: return "refuses the authorisation (" + answer.reason + ")";
    default: return "breaks the connection (" + answer.reason + ")";
    }
}

bool answered(const DisplayProbe::Answer& answer) {
    return answer.outcome == DisplayProbe::Outcome::Answers || answer.outcome == DisplayProbe::Outcome::NotAsked;
}

// Asks the X display whether it answers, a second time after a pause when it does not; throws,
// saying why, when it does not answer either time.
void askTwice(const std::string& display, const std::string& named) {
    if (answered(DisplayProbe::ask(display))) return;
    std::this_thread::sleep_for(RETRY_PAUSE);
    const DisplayProbe::Answer answer = DisplayProbe::ask(display);
    if (!answered(answer)) throw noDisplay(named + " cannot be opened: it " + whyNot(answer));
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
    TerminationSignals::waitFor(displays + " has not answered");
    // An X display alone is asked first, so that one that does not answer is said why; with a
    // Wayland display beside it SDL may take the other.
    if (drivers == "x11") askTwice(std::string(environmentValue("DISPLAY")), displays);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    // A display that breaks the connection while SDL opens it ends the process with the game's line
    // (sayBrokenWhileOpening); the handler in force before comes back once SDL's video runs.
    brokenWhileOpening() = noDisplayText(displays + " cannot be opened: it breaks the connection as it opens");
    const XIOErrorHandler previous = XSetIOErrorHandler(sayBrokenWhileOpening);
    const bool started = startVideo();
    XSetIOErrorHandler(previous);
    if (!started) throw noDisplay(displays + " cannot be opened " + sdlReason());
    TerminationSignals::waitFor("");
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
