#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testsupport {

namespace {

constexpr int POLL_STEP_MS = 10;

std::string reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
    mListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (mListener < 0 || bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(mListener, 16) != 0 || getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (mListener >= 0) close(mListener);
        throw std::runtime_error("the test HTTP server could not listen on 127.0.0.1");
    }
    mPort = ntohs(address.sin_port);
    mAcceptor = std::thread([this] { acceptConnections(); });
}

LocalHttpServer::~LocalHttpServer() {
    mStopping = true;
    mAcceptor.join();
    for (std::thread& connection : mConnections) connection.join();
    close(mListener);
}

void LocalHttpServer::reply(const std::string& path, HttpReply reply) {
    const std::lock_guard lock(mMutex);
    mReplies[path] = std::move(reply);
}

std::string LocalHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(mPort) + path;
}

std::vector<std::string> LocalHttpServer::requestedPaths() const {
    const std::lock_guard lock(mMutex);
    return mRequested;
}

void LocalHttpServer::acceptConnections() {
    while (!mStopping) {
        pollfd waiting{mListener, POLLIN, 0};
        if (poll(&waiting, 1, POLL_STEP_MS) <= 0) continue;
        const int connection = accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        const std::lock_guard lock(mMutex);
        mConnections.emplace_back([this, connection] { answer(connection); });
    }
}

void LocalHttpServer::answer(int connection) {
    const int active = ++mActive;
    for (int most = mMostConcurrent; active > most && !mMostConcurrent.compare_exchange_weak(most, active);) {
    }
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !mStopping) {
        pollfd waiting{connection, POLLIN, 0};
        if (poll(&waiting, 1, POLL_STEP_MS) <= 0) continue;
        const ssize_t received = recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0) break;
        request.append(buffer, static_cast<std::size_t>(received));
    }
    const std::size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    HttpReply reply{404, {{"Content-Type", "text/plain"}}, "not found", 0};
    {
        const std::lock_guard lock(mMutex);
        mRequested.push_back(path);
        if (const auto found = mReplies.find(path); found != mReplies.end()) reply = found->second;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n" +
                       "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
    head += "\r\n";
    const bool sent = sendAll(connection, head) && stall(connection, reply.stallMilliseconds) && sendAll(connection, reply.body);
    if (!sent) ++mAbandoned;
    close(connection);
    --mActive;
}

bool LocalHttpServer::sendAll(int connection, const std::string& bytes) const {
    for (std::size_t offset = 0; offset < bytes.size();) {
        const ssize_t sent = send(connection, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        offset += static_cast<std::size_t>(sent);
    }
    return true;
}

// Waits, watching the connection; false when the client hung up or the server is stopping.
bool LocalHttpServer::stall(int connection, int milliseconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (mStopping) return false;
        pollfd watching{connection, POLLRDHUP, 0};
        if (poll(&watching, 1, POLL_STEP_MS) > 0 && (watching.revents & (POLLRDHUP | POLLHUP | POLLERR))) return false;
    }
    return true;
}

}  // namespace testsupport
