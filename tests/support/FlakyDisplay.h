#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// An X display that fails some of its clients: a display number of its own (a socket in
// /tmp/.X11-unix, made as an X server makes it when missing) that fails the clients it is given by
// their number (from 1; every client when none is given) as the fault says, and puts every other
// one through to the socket of a display server that runs. By default it hangs up on its first
// client at once, as a server failing a connection on a busy machine would behave. Ended, with
// every connection through it, with the object.
class FlakyDisplay {
public:
    enum class Fault {
        // Hung up on at once.
        HangUpAtOnce,
        // Put through until the server's first answer has reached it, then hung up on.
        HangUpAfterFirstAnswer,
        // Held: nothing is ever read or sent.
        NeverAnswer,
        // Told, as a server tells it, that its authorisation is refused.
        RefuseAuthorisation,
    };

    // `server` is the ":N" of a display server on this machine (empty where every client is
    // failed); name() is empty when no socket of its own could be made.
    explicit FlakyDisplay(const std::string& server, Fault fault = Fault::HangUpAtOnce,
                          std::set<int> faultyClients = {1});
    ~FlakyDisplay();
    FlakyDisplay(const FlakyDisplay&) = delete;
    FlakyDisplay& operator=(const FlakyDisplay&) = delete;

    // ":M", for DISPLAY.
    const std::string& name() const noexcept { return mName; }
    // How many clients came so far.
    int clients() const noexcept { return mClients; }

private:
    void acceptClients();
    void fail(int client);
    // Copies what either side sends to the other until one of them hangs up, or, with
    // `firstAnswerOnly`, until the server's first answer has reached the client.
    void putThrough(int client, bool firstAnswerOnly);
    // Sends a refusal of the client's authorisation once its set-up request has come.
    void refuseAuthorisation(int client);
    // Keeps the socket until the object ends.
    void keep(int socket);

    std::string mServerSocket;
    std::string mSocketPath;
    std::string mName;
    Fault mFault;
    std::set<int> mFaultyClients;
    int mListener = -1;
    std::atomic<int> mClients{0};
    std::atomic<bool> mEnding{false};
    std::mutex mLock;
    std::vector<int> mOpen;
    std::vector<std::thread> mRelays;
    std::thread mAcceptor;
};

}  // namespace testsupport
