#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// An X display that answers but fails once: a display number of its own (a socket in
// /tmp/.X11-unix) that hangs up on its first client at once and puts every later one through to
// the socket of a display server that runs, as a server failing a connection on a busy machine
// would behave. Ended, with every connection through it, with the object.
class FlakyDisplay {
public:
    // `server` is the ":N" of a display server on this machine; name() is empty when no socket of
    // its own could be made.
    explicit FlakyDisplay(const std::string& server);
    ~FlakyDisplay();
    FlakyDisplay(const FlakyDisplay&) = delete;
    FlakyDisplay& operator=(const FlakyDisplay&) = delete;

    // ":M", for DISPLAY.
    const std::string& name() const noexcept { return mName; }
    // How many clients came so far.
    int clients() const noexcept { return mClients; }

private:
    void acceptClients();
    // Copies what either side sends to the other until one of them hangs up.
    void putThrough(int client);

    std::string mServerSocket;
    std::string mSocketPath;
    std::string mName;
    int mListener = -1;
    std::atomic<int> mClients{0};
    std::atomic<bool> mEnding{false};
    std::mutex mLock;
    std::vector<int> mOpen;
    std::vector<std::thread> mRelays;
    std::thread mAcceptor;
};

}  // namespace testsupport
