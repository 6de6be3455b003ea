/*
 * Starts Xvfb as a child with -displayfd 1 and reads the display number it writes, then can start
 * openbox or twm and wait until it manages windows. The remaining methods work through one Xlib
 * connection, opened lazily: they find windows by title, wait for one to be mapped, send close and
 * key events and read a window's pixels. The destructor closes the connection, then terminates and
 * reaps the window manager and then the server. Queries that walk windows which may vanish install
 * ignoreError and sync before restoring the previous handler.
 */
#include "support/DisplayServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <sstream>
#include <thread>
#include <vector>

#include "support/ChildProcess.h"
#include "support/FolderContents.h"

namespace testsupport {

namespace {

// The display number a server started with "-displayfd 1" writes once it is ready (empty when it
// has not after a minute, or has ended).
std::string displayNumberFrom(pid_t server, const std::filesystem::path& output) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // kill with signal 0 only checks that the process can still be signalled; the loop ends once
    // it cannot, or after a minute.
    while (std::chrono::steady_clock::now() < deadline && ::kill(server, 0) == 0) {
        std::istringstream lines(contentOf(output));
        for (std::string line; std::getline(lines, line);) {
            // Only a line made of digits alone is taken, such as "99", which the constructor turns
            // into ":99"; empty lines and other server messages are skipped.
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

// twm's settings: fonts the server has built in, windows placed without asking the user.
constexpr const char* TWM_SETTINGS =
    "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\nIconFont \"fixed\"\n"
    "IconManagerFont \"fixed\"\nRandomPlacement\n";

// Windows may go while they are searched: the errors that asking about them gives are ignored.
int ignoreError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// The top-level window of this title under `parent`, searched in depth; 0 when there is none.
Window windowTitled(Display* display, Window parent, const std::string& title) {
    char* name = nullptr;
    // Matches the window's own WM_NAME exactly; a window without one leaves name null or makes
    // XFetchName fail.
    const bool found = XFetchName(display, parent, &name) && name && title == name;
    if (name) XFree(name);
    if (found) return parent;
    Window root = 0;
    Window ignored = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A window whose tree cannot be queried, such as one that has gone meanwhile, ends this branch
    // with no match.
    if (!XQueryTree(display, parent, &root, &ignored, &children, &count)) return 0;
    Window titled = 0;
    for (unsigned i = 0; i < count && !titled; ++i) titled = windowTitled(display, children[i], title);
    if (children) XFree(children);
    return titled;
}

// Whether an EWMH window manager runs on the display: it names its check window on the root.
bool windowManagerNamed(Display* display) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* value = nullptr;
    // Reads at most one item of _NET_SUPPORTING_WM_CHECK on the root; exactly one item means the
    // property is set.
    const bool named = XGetWindowProperty(display, DefaultRootWindow(display),
                                          XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                          AnyPropertyType, &type, &format, &items, &left, &value) == Success &&
                       items == 1;
    if (value) XFree(value);
    return named;
}

// Whether the window manager manages the windows made from now on: it has taken the requests to
// map the root's children (which one client alone may take), and openbox has also named itself on
// the root as desktops look for.
bool managesWindows(Display* display, DisplayServer::WindowManager manager) {
    XWindowAttributes root{};
    // all_event_masks joins every client's selection on the root, so SubstructureRedirectMask in
    // it means some client has taken redirection.
    const bool redirected = XGetWindowAttributes(display, DefaultRootWindow(display), &root) &&
                            (root.all_event_masks & SubstructureRedirectMask) != 0;
    return redirected && (manager != DisplayServer::WindowManager::Openbox || windowManagerNamed(display));
}

// The process that made the window, as its _NET_WM_PID tells; 0 when it tells none.
pid_t windowProcess(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* value = nullptr;
    pid_t process = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &items, &left, &value) == Success &&
        items == 1 && format == 32) {
        // Xlib returns 32-bit format properties as an array of long, so the value is read as an
        // unsigned long.
        process = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value));
    }
    if (value) XFree(value);
    return process;
}

}  // namespace

// Searches each PATH folder in order; if none has the name, it is returned bare, and posix_spawn
// then takes it as a path relative to the working directory.
std::string onPath(const std::string& name) {
    std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (std::filesystem::exists(candidate)) return candidate.string();
    }
    return name;
}

DisplayServer::DisplayServer(const std::filesystem::path& folder, const std::string& screen, WindowManager manager)
    : mServerOutput(folder / "display-server.txt") {
    // -displayfd 1 makes Xvfb pick a free display and write its number to standard output, which
    // start() sends to the file read below.
    mServer = ChildProcess::start({onPath("Xvfb"), "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"},
                                  mServerOutput);
    // Any failure here leaves mName empty, so connection() never opens, and the methods below
    // return early, or throw for roundTrip().
    if (mServer <= 0) return;
    const std::string number = displayNumberFrom(mServer, mServerOutput);
    if (number.empty()) return;
    mName = ":" + number;
    if (manager == WindowManager::Absent) return;
    if (manager == WindowManager::Openbox) {
        // Its settings are the installed ones; what it would keep goes into the test's folder.
        mWindowManager = ChildProcess::start({onPath("openbox"), "--sm-disable"}, folder / "window-manager.txt",
                                             {"DISPLAY=" + mName, "LC_ALL=C", "XDG_CONFIG_HOME=" + folder.string(),
                                              "XDG_CACHE_HOME=" + folder.string()});
    } else {
        const std::filesystem::path settings = folder / "twmrc";
        std::ofstream(settings) << TWM_SETTINGS;
        mWindowManager = ChildProcess::start({onPath("twm"), "-f", settings.string()}, folder / "window-manager.txt",
                                             {"DISPLAY=" + mName, "LC_ALL=C"});
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Returns after a minute even when the manager never takes redirection.
    while (connection() && !managesWindows(mConnection, manager) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

DisplayServer::~DisplayServer() {
    if (mConnection) XCloseDisplay(mConnection);
    // The window manager is stopped before the server it is a client of; each gets SIGTERM and is
    // then reaped by finish().
    for (const pid_t child : {mWindowManager, mServer}) {
        if (child <= 0) continue;
        ::kill(child, SIGTERM);
        ChildProcess::finish(child, "/dev/null");
    }
}

std::string DisplayServer::serverOutput() const { return contentOf(mServerOutput); }

_XDisplay* DisplayServer::connection() {
    // Opened on first use and kept until the destructor; an open that fails is tried again on the
    // next call.
    if (!mConnection && !mName.empty()) mConnection = XOpenDisplay(mName.c_str());
    return mConnection;
}

std::future<void> DisplayServer::roundTrip() {
    if (!connection()) throw std::runtime_error("no connection to the display server " + mName);
    // The request runs on another thread over the same connection; its reply comes only after the
    // server has handled this connection's earlier requests.
    return std::async(std::launch::async, [connection = mConnection] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(connection, &focus, &revert);
    });
}

bool DisplayServer::framesWindowTitled(const std::string& title) {
    if (!connection()) return false;
    const Window root = DefaultRootWindow(mConnection);
    const auto previousHandler = XSetErrorHandler(ignoreError);
    bool framed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!framed && std::chrono::steady_clock::now() < deadline) {
        const Window window = windowTitled(mConnection, root, title);
        Window ignored = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (window && XQueryTree(mConnection, window, &ignored, &parent, &children, &count)) {
            if (children) XFree(children);
            // A managed window is reparented into the manager's frame, so any parent other than
            // the root means it is framed.
            framed = parent != root;
        }
        if (!framed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Synced before the handler is restored, so errors from the queries above arrive while
    // ignoreError is still installed.
    XSync(mConnection, False);
    XSetErrorHandler(previousHandler);
    return framed;
}

unsigned long DisplayServer::mappedWindowTitled(const std::string& title, pid_t process) {
    if (!connection()) return 0;
    const auto previousHandler = XSetErrorHandler(ignoreError);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    Window window = 0;
    // Found before it is mapped, most often: its title is set when it is made. A window of an
    // earlier process may still be there, on its way out.
    while (!window && std::chrono::steady_clock::now() < deadline) {
        window = windowTitled(mConnection, DefaultRootWindow(mConnection), title);
        // A window of this title made by another process, or one without _NET_WM_PID, is skipped
        // and the search runs again.
        if (window && windowProcess(mConnection, window) != process) window = 0;
        if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Selected before the map state is read, so a MapNotify that follows the check is queued
    // rather than missed.
    XSelectInput(mConnection, window, StructureNotifyMask);
    XWindowAttributes attributes{};
    bool mapped =
        window && XGetWindowAttributes(mConnection, window, &attributes) && attributes.map_state != IsUnmapped;
    while (window && !mapped && std::chrono::steady_clock::now() < deadline) {
        XEvent event;
        // Looks only at events already queued, without blocking, so the deadline still holds.
        if (XCheckTypedWindowEvent(mConnection, window, MapNotify, &event)) {
            mapped = true;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    XSelectInput(mConnection, window, NoEventMask);
    // True discards the events still queued, and the mask is cleared just before, so no
    // notification for this window is left for later calls.
    XSync(mConnection, True);
    XSetErrorHandler(previousHandler);
    return mapped ? window : 0;
}

void DisplayServer::sendClose(unsigned long window) {
    if (connection()) sendCloseFrom(mConnection, window);
}

void DisplayServer::sendCloseFrom(_XDisplay* connection, unsigned long window) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    // With no event mask the message goes to the client that made the window.
    XSendEvent(connection, window, False, NoEventMask, &message);
    XSync(connection, False);
}

void DisplayServer::pressKey(unsigned long window, unsigned long keySymbol) {
    if (!connection()) return;
    const Window root = DefaultRootWindow(mConnection);
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent key{};
        key.xkey.type = type;
        key.xkey.display = mConnection;
        key.xkey.window = window;
        key.xkey.root = root;
        key.xkey.subwindow = 0;
        key.xkey.time = CurrentTime;
        key.xkey.same_screen = True;
        key.xkey.keycode = XKeysymToKeycode(mConnection, keySymbol);
        // Sent straight to the window, with a sync after each event, so the press reaches the
        // server before the release.
        XSendEvent(mConnection, window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &key);
        XSync(mConnection, False);
    }
}

std::vector<std::uint32_t> DisplayServer::windowPixels(unsigned long window) {
    if (!connection()) return {};
    const auto previousHandler = XSetErrorHandler(ignoreError);
    std::vector<std::uint32_t> pixels;
    XWindowAttributes attributes{};
    // XGetImage needs a viewable window; one that is unmapped or gone gives an empty vector.
    if (XGetWindowAttributes(mConnection, window, &attributes) && attributes.map_state == IsViewable) {
        XImage* image = XGetImage(mConnection, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image) {
            pixels.reserve(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
            for (int y = 0; y < image->height; ++y) {
                for (int x = 0; x < image->width; ++x) {
                    // Keeps only the low 24 bits of each pixel value, row by row from the top
                    // left.
                    pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
                }
            }
            XDestroyImage(image);
        }
    }
    XSync(mConnection, False);
    XSetErrorHandler(previousHandler);
    return pixels;
}

}  // namespace testsupport
