#include "platform/stage/X11InputTimes.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <time.h>

namespace platform {

namespace {

// Times older than this, in milliseconds, come from a server on another clock.
constexpr std::uint32_t LONGEST_AGE_MS = 60000;
// How much later than SDL read it an X event may seem to have come, in milliseconds: both times
// are whole milliseconds, and a server may read a coarser clock.
constexpr std::uint32_t SLACK_MS = 2;

// CLOCK_MONOTONIC in milliseconds, wrapping at 32 bits as an X server's time does.
std::uint32_t serverClockNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t seconds = static_cast<std::uint64_t>(now.tv_sec);
    const std::uint64_t milliseconds = seconds * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
    return static_cast<std::uint32_t>(milliseconds);
}

// The server time of an X event from a device, which SDL makes key, text and mouse events of;
// none for other events, and for those another client sent, whose time that client chose.
std::optional<std::uint32_t> inputTime(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) return std::nullopt;
    const XEvent& event = message.msg.x11.event;
    switch (event.type) {
        case KeyPress:
        case KeyRelease:
            if (event.xkey.send_event) return std::nullopt;
            return static_cast<std::uint32_t>(event.xkey.time);
        case ButtonPress:
        case ButtonRelease:
            if (event.xbutton.send_event) return std::nullopt;
            return static_cast<std::uint32_t>(event.xbutton.time);
        case MotionNotify:
            if (event.xmotion.send_event) return std::nullopt;
            return static_cast<std::uint32_t>(event.xmotion.time);
        default: return std::nullopt;
    }
}

// Whether SDL makes events of this kind of X input events.
bool madeOfInput(std::uint32_t type) {
    switch (type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTEDITING:
        case SDL_TEXTINPUT:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL: return true;
        default: return false;
    }
}

}  // namespace

X11InputTimes::X11InputTimes() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

bool X11InputTimes::note(const SDL_Event& event) {
    if (event.type == SDL_SYSWMEVENT) {
        mServerTime = event.syswm.msg ? inputTime(*event.syswm.msg) : std::nullopt;
        return true;
    }
    if (!madeOfInput(event.type)) mServerTime.reset();
    return false;
}

std::optional<std::uint32_t> X11InputTimes::age(const SDL_Event& event, std::uint32_t readAge) const {
    if (!mServerTime || !madeOfInput(event.type)) return std::nullopt;
    const std::uint32_t age = serverClockNow() - *mServerTime;
    if (age > LONGEST_AGE_MS || age + SLACK_MS < readAge) return std::nullopt;
    return age;
}

}  // namespace platform
