/*
 * Stands between X clients and a real X server on a display number of its own, and misbehaves on
 * purpose for chosen clients. A listening socket in the X socket folder takes connections on an
 * accept thread. Each client is either relayed byte for byte to the real server or given the
 * chosen fault: hung up at once, held open with no answer, refused at set-up, or hung up right
 * after the server's first reply. Open sockets (mOpen) and relay threads (mRelays) are recorded
 * under mLock, so the destructor can wake, join and close them in that order.
 */
#include "support/FlakyDisplay.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace testsupport {

namespace {

constexpr const char* SOCKET_FOLDER = "/tmp/.X11-unix/X";

// The path is cut to fit sun_path, and the zeroed address keeps it terminated.
sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// Sends all of `length` bytes; false once the other side is gone.
bool sendAll(int socket, const char* bytes, ssize_t length) {
    // Loops because send may take only part of the bytes; MSG_NOSIGNAL makes a closed peer come
    // back as an error instead of a signal.
    while (length > 0) {
        const ssize_t sent = ::send(socket, bytes, static_cast<std::size_t>(length), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes += sent;
        length -= sent;
    }
    return true;
}

}  // namespace

// A server name ":N" becomes that server's socket path by dropping the colon; an empty name leaves
// the path empty, and connecting to it then fails.
FlakyDisplay::FlakyDisplay(const std::string& server, Fault fault, std::set<int> faultyClients)
    : mServerSocket(server.empty() ? "" : SOCKET_FOLDER + server.substr(1)),
      mFault(fault),
      mFaultyClients(std::move(faultyClients)) {
    // The folder of the X servers' sockets, made as an X server makes it where none has run yet.
    const std::filesystem::path socketFolder = std::filesystem::path(SOCKET_FOLDER).parent_path();
    std::error_code error;
    if (std::filesystem::create_directory(socketFolder, error)) {
        std::filesystem::permissions(socketFolder, std::filesystem::perms::all | std::filesystem::perms::sticky_bit,
                                     error);
    }
    // Numbers are scanned upward from 1500 until neither a socket nor a lock file exists for one.
    int number = 1500;
    while (std::filesystem::exists(SOCKET_FOLDER + std::to_string(number)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) {
        ++number;
    }
    mSocketPath = SOCKET_FOLDER + std::to_string(number);
    mListener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(mSocketPath);
    if (mListener < 0 || ::bind(mListener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(mListener, 16) != 0) {
        // On failure mName stays empty and no accept thread starts; the destructor then leaves the
        // socket path alone.
        return;
    }
    mName = ":" + std::to_string(number);
    mAcceptor = std::thread([this] { acceptClients(); });
}

// The order matters. Shutting the listener down makes accept4 fail so the accept thread returns,
// and joining it before the relays means no relay is added later. Shutting down the kept sockets
// wakes the relays' polls so they can be joined, and only then are the sockets closed.
FlakyDisplay::~FlakyDisplay() {
    mEnding = true;
    if (mListener >= 0) ::shutdown(mListener, SHUT_RDWR);
    if (mAcceptor.joinable()) mAcceptor.join();
    {
        const std::lock_guard<std::mutex> held(mLock);
        for (const int socket : mOpen) ::shutdown(socket, SHUT_RDWR);
    }
    for (auto& relay : mRelays) relay.join();
    for (const int socket : mOpen) ::close(socket);
    if (mListener >= 0) ::close(mListener);
    if (!mName.empty()) std::filesystem::remove(mSocketPath);
}

void FlakyDisplay::acceptClients() {
    while (!mEnding) {
        const int client = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        // Clients are numbered in order of arrival. When mFaultyClients is empty every client is
        // faulty; otherwise only the listed numbers are, and the others are relayed unchanged.
        const int number = ++mClients;
        if (!mFaultyClients.empty() && mFaultyClients.count(number) == 0) {
            // keep takes mLock itself, so it has to be called before the lock is held here.
            keep(client);
            const std::lock_guard<std::mutex> held(mLock);
            mRelays.emplace_back([this, client] { putThrough(client, false); });
            continue;
        }
        fail(client);
    }
}

// Apart from the immediate hang-up, the client socket is kept open, so it is closed only by the
// destructor.
void FlakyDisplay::fail(int client) {
    if (mFault == Fault::HangUpAtOnce) {
        ::close(client);
        return;
    }
    keep(client);
    if (mFault == Fault::NeverAnswer) return;
    const std::lock_guard<std::mutex> held(mLock);
    if (mFault == Fault::HangUpAfterFirstAnswer) {
        mRelays.emplace_back([this, client] { putThrough(client, true); });
    } else {
        mRelays.emplace_back([this, client] { refuseAuthorisation(client); });
    }
}

void FlakyDisplay::keep(int socket) {
    const std::lock_guard<std::mutex> held(mLock);
    mOpen.push_back(socket);
}

void FlakyDisplay::refuseAuthorisation(int client) {
    // The set-up request's fixed part: byte order, protocol version, and the lengths of the
    // authorisation's name and data that follow it (read and dropped).
    char request[12];
    // Returns at once if the client sends fewer than the twelve bytes of the fixed part.
    if (::recv(client, request, sizeof(request), MSG_WAITALL) != sizeof(request)) return;
    // Reads a 16-bit length in the client's byte order ('l' for least significant first) and
    // rounds it up to whole 4-byte words: a length of 18 becomes 20.
    const auto length = [&](int at) {
        const auto low = static_cast<unsigned char>(request[request[0] == 'l' ? at : at + 1]);
        const auto high = static_cast<unsigned char>(request[request[0] == 'l' ? at + 1 : at]);
        return ((low | (high << 8)) + 3) & ~3;
    };
    std::string rest(static_cast<std::size_t>(length(6) + length(8)), '\0');
    if (!rest.empty() && ::recv(client, rest.data(), rest.size(), MSG_WAITALL) != static_cast<ssize_t>(rest.size())) {
        return;
    }
    const std::string reason = "No protocol specified\n";
    // The reply head: a first byte of 0, the reason's length of 22, protocol 11.0, and 6 words of
    // extra data ((22+3)/4).
    std::string answer{0, static_cast<char>(reason.size()), 11, 0, 0, 0, static_cast<char>((reason.size() + 3) / 4), 0};
    answer += reason;
    // Pads the reason to whole words, giving 8 + 24 = 32 bytes in all.
    answer.resize(8 + (reason.size() + 3) / 4 * 4, '\0');
    sendAll(client, answer.data(), static_cast<ssize_t>(answer.size()));
    ::shutdown(client, SHUT_RDWR);
}

void FlakyDisplay::putThrough(int client, bool firstAnswerOnly) {
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Kept before connecting, so that the destructor shuts down and closes the socket even when
    // connect fails.
    keep(server);
    const sockaddr_un address = addressOf(mServerSocket);
    if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::shutdown(client, SHUT_RDWR);
        return;
    }
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char bytes[65536];
    // The server's first answer is its set-up reply: an 8-byte head whose last two bytes count the
    // 4-byte words that follow. Until its length is known, no more than the head is taken.
    std::string answer;
    // Starts at the 8-byte head. Once the head has arrived, its word count is added: 100 words
    // makes 8 + 400 = 408 bytes.
    std::size_t answerLength = 8;
    while (!mEnding && ::poll(ends, 2, -1) > 0) {
        for (int side = 0; side < 2; ++side) {
            // Hang-ups and errors count as readable, so recv returns 0 or -1 and the relay ends.
            if (!(ends[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const bool counted = firstAnswerOnly && side == 1;
            // On the counted side no more than the rest of the first answer is read, so no later
            // byte of the server's is forwarded.
            const std::size_t wanted = counted ? answerLength - answer.size() : sizeof(bytes);
            const ssize_t got = ::recv(ends[side].fd, bytes, wanted, 0);
            if (counted && got > 0) {
                answer.append(bytes, static_cast<std::size_t>(got));
                if (answer.size() == 8) {
                    const auto low = static_cast<unsigned char>(answer[6]);
                    const auto high = static_cast<unsigned char>(answer[7]);
                    answerLength += 4 * static_cast<std::size_t>(low | (high << 8));
                }
            }
            // Both sides are shut down when either side closes, when a send fails, or as soon as
            // the whole first answer has been forwarded.
            if (got <= 0 || !sendAll(ends[1 - side].fd, bytes, got) || (counted && answer.size() == answerLength)) {
                ::shutdown(client, SHUT_RDWR);
                ::shutdown(server, SHUT_RDWR);
                return;
            }
        }
    }
}

}  // namespace testsupport
