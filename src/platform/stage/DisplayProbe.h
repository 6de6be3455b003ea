#pragma once

#include <string>
#include <string_view>

namespace platform {

// Asks an X display on this machine, before any library opens it, whether it answers a client:
// a connection of its own to the display's socket, the connection set-up with the user's
// authorisation for the display (as Xlib finds it in XAUTHORITY), and one round trip once set up.
// A display that refuses or breaks the connection is then told apart by why, where Xlib would
// only fail (or end the process). Blocks until the display answers, refuses or hangs up: a
// display that never answers holds it (TerminationSignals ends the process). Displays on other
// machines (a host name before the colon), and a local one served over TCP alone, are not asked.
class DisplayProbe {
public:
    enum class Outcome { Answers, Refused, AuthorisationRefused, Broken, NotAsked };
    struct Answer {
        Outcome outcome = Outcome::NotAsked;
        // Why, for one line: the system's reason, or the display's own.
        std::string reason;
    };

    DisplayProbe() = delete;

    // `display` is a DISPLAY value (":0", ":1.0", "unix:2").
    static Answer ask(std::string_view display);
};

}  // namespace platform
