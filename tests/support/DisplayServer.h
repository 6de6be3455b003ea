#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

struct _XDisplay;

namespace testsupport {

// A program on the PATH, or the name alone (which then fails to start).
std::string onPath(const std::string& name);

// A virtual X display of the test's own: Xvfb on a display number it finds free, with a window
// manager when asked for (twm, or openbox, which grants full screen as desktops do), both ended
// with the object. Its files (the server's output, the
// window manager's settings and output) go into a folder the test gives.
class DisplayServer {
public:
    enum class WindowManager { Absent, Twm, Openbox };

    // Waits up to a minute for the server to be ready, and for the window manager to manage the
    // windows made from then on; name() is empty when the server is not ready.
    DisplayServer(const std::filesystem::path& folder, const std::string& screen,
                  WindowManager manager = WindowManager::Absent);
    ~DisplayServer();
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& name() const noexcept { return mName; }
    pid_t serverProcess() const noexcept { return mServer; }
    // What the server has written so far, to tell why it is not ready.
    std::string serverOutput() const;

    // A round trip to the server from a connection of the test's own (opened when first needed: a
    // connection to a server that goes away ends the process), as any other program makes one,
    // started on a thread of its own: ready once the server has answered, which it does not while
    // another client holds it grabbed. One at a time; throws std::runtime_error without a
    // connection.
    std::future<void> roundTrip();
    // Whether a window manager frames the top-level window of this title (a window of its own is
    // the window's parent), once it does or after a minute.
    bool framesWindowTitled(const std::string& title);
    // The top-level window of this title that this process made (its _NET_WM_PID), once the X
    // server has mapped it (from its first instant on, as far as the test's connection can tell);
    // 0 when none is mapped within a minute.
    unsigned long mappedWindowTitled(const std::string& title, pid_t process);
    // Sends the window WM_DELETE_WINDOW, as a window manager's close does.
    void sendClose(unsigned long window);
    // Presses and lets go the key of this key symbol (XK_Return, XK_p) in the window: a key press
    // and a key release sent to the client that made it (XSendEvent), as the server would send
    // them to the window with the focus; no focus needed. Sent once this returns.
    void pressKey(unsigned long window, unsigned long keySymbol);
    // What the window shows now, as the server has it (inferior windows of its depth included):
    // its pixels row by row, 0xRRGGBB each; empty when the window cannot be read.
    std::vector<std::uint32_t> windowPixels(unsigned long window);
    // The same from a connection of the caller's, which has sent it once this returns.
    static void sendCloseFrom(_XDisplay* connection, unsigned long window);

private:
    // The test's own connection to the server, opened now if it is not yet.
    _XDisplay* connection();

    std::filesystem::path mServerOutput;
    pid_t mServer = 0;
    pid_t mWindowManager = 0;
    std::string mName;
    _XDisplay* mConnection = nullptr;
};

}  // namespace testsupport
