#include "support/WaylandCompositor.h"

#include <signal.h>

#include <chrono>
#include <regex>
#include <thread>

#include "support/ChildProcess.h"
#include "support/FolderContents.h"

namespace testsupport {

namespace {

constexpr const char* SOCKET = "wayland-test";

// The size of a virtual X display with room for an output of this many pixels.
std::string hostScreen(int width, int height) {
    return std::to_string(width + 64) + "x" + std::to_string(height + 64) + "x24";
}

}  // namespace

WaylandCompositor::WaylandCompositor(const std::filesystem::path& folder, int width, int height, int scale)
    : mHost(folder, hostScreen(width * scale, height * scale)),
      mRuntimeFolder(folder / "runtime"),
      mOutput(folder / "compositor.txt") {
    if (mHost.name().empty()) return;
    // Wayland clients refuse a runtime folder that others may read.
    std::filesystem::create_directories(mRuntimeFolder);
    std::filesystem::permissions(mRuntimeFolder, std::filesystem::perms::owner_all);
    mCompositor = ChildProcess::start(
        {onPath("weston"), "--backend=x11-backend.so", "--use-pixman", "--width=" + std::to_string(width),
         "--height=" + std::to_string(height), "--scale=" + std::to_string(scale), std::string("--socket=") + SOCKET,
         "--xwayland", "--idle-time=0"},
        mOutput,
        {"DISPLAY=" + mHost.name(), "XDG_RUNTIME_DIR=" + mRuntimeFolder.string(),
         "XDG_CONFIG_HOME=" + folder.string(), "WAYLAND_DISPLAY=", "LC_ALL=C"});
    if (mCompositor <= 0) return;
    // Weston names XWayland's display once it listens there (XWayland itself starts with its first
    // client), after its own socket takes clients.
    const std::regex listening("xserver listening on display (:[0-9]+)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline && ::kill(mCompositor, 0) == 0) {
        std::smatch found;
        const std::string written = contentOf(mOutput);
        if (std::regex_search(written, found, listening)) {
            mXWaylandDisplay = found[1];
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

WaylandCompositor::~WaylandCompositor() {
    if (mCompositor <= 0) return;
    ::kill(mCompositor, SIGTERM);
    ChildProcess::finish(mCompositor, "/dev/null");
}

std::vector<std::string> WaylandCompositor::environment() const {
    return {std::string("WAYLAND_DISPLAY=") + SOCKET, "XDG_RUNTIME_DIR=" + mRuntimeFolder.string(),
            "DISPLAY=" + mXWaylandDisplay};
}

std::string WaylandCompositor::output() const { return contentOf(mOutput); }

}  // namespace testsupport
