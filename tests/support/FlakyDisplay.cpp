#include "support/FlakyDisplay.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace testsupport {

namespace {

constexpr const char* SOCKET_FOLDER = "/tmp/.X11-unix/X";

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

// Sends all of `length` bytes; false once the other side is gone.
bool sendAll(int socket, const char* bytes, ssize_t length) {
    while (length > 0) {
        const ssize_t sent = ::send(socket, bytes, static_cast<std::size_t>(length), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes += sent;
        length -= sent;
    }
    return true;
}

}  // namespace

FlakyDisplay::FlakyDisplay(const std::string& server) : mServerSocket(SOCKET_FOLDER + server.substr(1)) {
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
        return;
    }
    mName = ":" + std::to_string(number);
    mAcceptor = std::thread([this] { acceptClients(); });
}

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
        if (mClients++ == 0) {
            ::close(client);
            continue;
        }
        const std::lock_guard<std::mutex> held(mLock);
        mOpen.push_back(client);
        mRelays.emplace_back([this, client] { putThrough(client); });
    }
}

void FlakyDisplay::putThrough(int client) {
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    {
        const std::lock_guard<std::mutex> held(mLock);
        mOpen.push_back(server);
    }
    const sockaddr_un address = addressOf(mServerSocket);
    if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::shutdown(client, SHUT_RDWR);
        return;
    }
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char bytes[65536];
    while (!mEnding && ::poll(ends, 2, -1) > 0) {
        for (int side = 0; side < 2; ++side) {
            if (!(ends[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t got = ::recv(ends[side].fd, bytes, sizeof(bytes), 0);
            if (got <= 0 || !sendAll(ends[1 - side].fd, bytes, got)) {
                ::shutdown(client, SHUT_RDWR);
                ::shutdown(server, SHUT_RDWR);
                return;
            }
        }
    }
}

}  // namespace testsupport
