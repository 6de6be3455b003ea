#pragma once

namespace platform {

// While one exists, losing the connection to the X server (the server stopped, the desktop
// session ended) no longer ends the process unannounced: its trace line says so, as the one reason
// the process ends (TerminationSignals::sayEnding), the application is told that it exits,
// as when its window is closed, so that what it saves at exit is saved; then the process ends
// with status 1, as Xlib ends it, without running anything else of the game (its objects are
// still in use by the call that lost the connection). Does nothing unless SDL's video runs on
// X11. The handling in force before comes back when it goes. One at a time; main thread only.
class DisplayConnectionLoss {
public:
    DisplayConnectionLoss();
    ~DisplayConnectionLoss();
    DisplayConnectionLoss(const DisplayConnectionLoss&) = delete;
    DisplayConnectionLoss& operator=(const DisplayConnectionLoss&) = delete;

private:
    // Xlib's I/O error handler and the function that installs one; the display is opaque here.
    using Handler = int (*)(void* display);
    using SetHandler = Handler (*)(Handler handler);

    static int exitOnLoss(void* display);

    void* mLibrary = nullptr;
    SetHandler mSetHandler = nullptr;
    Handler mPrevious = nullptr;
};

}  // namespace platform
