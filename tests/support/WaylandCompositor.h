#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/DisplayServer.h"

namespace testsupport {

// A Wayland desktop of the test's own: weston with its desktop shell, at a scale of its output
// (window units to pixels), with XWayland for X11 clients, drawn into a window on a virtual X
// display (DisplayServer) that gives it a seat, as a desktop has one. Its files (its sockets, its
// output) go into a folder the test gives; it ends with the object.
class WaylandCompositor {
public:
    // An output of width x height window units. Waits up to a minute for the compositor to take
    // clients and for XWayland's display to be named; ready() is false when either is not.
    WaylandCompositor(const std::filesystem::path& folder, int width, int height, int scale);
    ~WaylandCompositor();
    WaylandCompositor(const WaylandCompositor&) = delete;
    WaylandCompositor& operator=(const WaylandCompositor&) = delete;

    bool ready() const noexcept { return !mXWaylandDisplay.empty(); }
    // The environment a client on this desktop has, as in a desktop session: WAYLAND_DISPLAY,
    // XDG_RUNTIME_DIR and DISPLAY (XWayland's) all set.
    std::vector<std::string> environment() const;
    // What the compositor has written so far, to tell why it is not ready.
    std::string output() const;

private:
    DisplayServer mHost;
    std::filesystem::path mRuntimeFolder;
    std::filesystem::path mOutput;
    pid_t mCompositor = 0;
    std::string mXWaylandDisplay;
};

}  // namespace testsupport
