#include "support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <utility>

namespace testsupport {

namespace {

constexpr int POLL_STEP_MS = 10;
constexpr std::size_t MAX_REQUEST_BYTES = 1 << 20;
constexpr std::size_t FILLER_CHUNK_BYTES = 1 << 16;
constexpr std::size_t GZIP_BLOCK_BYTES = 1 << 20;
// Magic, deflate, no flags, no time, no extra flags, Unix.
constexpr std::string_view GZIP_HEADER("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);

// What follows the head of a reply: `first`, then `chunk` sent `repeats` times (ENDLESS: until the
// client hangs up), then `last`.
struct ReplyBody {
    std::string first;
    std::string chunk;
    std::size_t repeats = 0;
    std::string last;

    bool hasFiller() const { return repeats > 0 || !last.empty(); }
    std::size_t size() const { return first.size() + chunk.size() * repeats + last.size(); }
};

ReplyBody plainBody(const HttpReply& reply) {
    const bool endless = reply.fillerBytes == ENDLESS;
    ReplyBody body{reply.body, {}, endless ? ENDLESS : reply.fillerBytes / FILLER_CHUNK_BYTES, {}};
    if (body.repeats > 0) body.chunk.assign(FILLER_CHUNK_BYTES, ' ');
    if (!endless) body.last.assign(reply.fillerBytes % FILLER_CHUNK_BYTES, ' ');
    return body;
}

// Raw deflate output of `input`; Z_FULL_FLUSH ends it on a byte boundary, referring to nothing
// before it, Z_FINISH ends the stream.
std::string deflated(z_stream& stream, std::string_view input, int flush) {
    std::string output(deflateBound(&stream, input.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&stream, flush);
    if (stream.avail_in != 0 || result == Z_STREAM_ERROR) {
        throw std::runtime_error("the test HTTP server could not deflate");
    }
    output.resize(output.size() - stream.avail_out);
    return output;
}

void appendLittleEndian32(std::string& bytes, uLong value) {
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

// The body and filler as one gzip stream, made in time proportional to its compressed size: the
// filler's spaces are compressed a block at a time, each block standing alone, so that one
// compressed block is sent again and again.
ReplyBody gzipBody(const HttpReply& reply) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("the test HTTP server could not deflate");
    }
    const std::string spaces(GZIP_BLOCK_BYTES, ' ');
    const bool endless = reply.fillerBytes == ENDLESS;
    ReplyBody body{std::string(GZIP_HEADER) + deflated(stream, reply.body, Z_FULL_FLUSH), {},
                   endless ? ENDLESS : reply.fillerBytes / GZIP_BLOCK_BYTES, {}};
    if (body.repeats > 0) body.chunk = deflated(stream, spaces, Z_FULL_FLUSH);
    if (!endless) {
        const std::size_t rest = reply.fillerBytes % GZIP_BLOCK_BYTES;
        body.last = deflated(stream, std::string_view(spaces).substr(0, rest), Z_FINISH);
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(reply.body.data()), static_cast<uInt>(reply.body.size()));
        const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(spaces.data()), GZIP_BLOCK_BYTES);
        for (std::size_t block = 0; block < body.repeats; ++block) crc = crc32_combine(crc, blockCrc, GZIP_BLOCK_BYTES);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(spaces.data()), static_cast<uInt>(rest));
        appendLittleEndian32(body.last, crc);
        appendLittleEndian32(body.last, static_cast<uLong>(reply.body.size() + reply.fillerBytes));
    }
    deflateEnd(&stream);
    return body;
}

// Each of `bytes` cut into chunks of the chunked transfer encoding, `chunkBytes` at most each.
std::string inChunks(std::string_view bytes, std::size_t chunkBytes) {
    std::string chunked;
    while (!bytes.empty()) {
        const std::string_view piece = bytes.substr(0, chunkBytes);
        char size[2 * sizeof(std::size_t)];
        const auto [sizeEnd, error] = std::to_chars(size, size + sizeof size, piece.size(), 16);
        chunked.append(size, sizeEnd).append("\r\n").append(piece).append("\r\n");
        bytes.remove_prefix(piece.size());
    }
    return chunked;
}

std::string headerLines(const std::vector<std::pair<std::string, std::string>>& headers) {
    std::string lines;
    for (const auto& [name, value] : headers) lines += name + ": " + value + "\r\n";
    return lines;
}

// The body in the chunked transfer encoding, its last chunk and trailer after its filler.
ReplyBody inChunks(const ReplyBody& body, const HttpReply& reply) {
    const bool endless = body.repeats == ENDLESS;
    const std::string end = "0\r\n" + headerLines(reply.trailers) + (reply.trailerLineBytes > 0 ? "" : "\r\n");
    return ReplyBody{inChunks(body.first, reply.chunkBytes), inChunks(body.chunk, reply.chunkBytes), body.repeats,
                     endless ? std::string() : inChunks(body.last, reply.chunkBytes) + end};
}

std::string reasonPhrase(int status) {
    switch (status) {
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

ReplyBody replyBody(const HttpReply& reply) {
    const ReplyBody body = reply.gzipped ? gzipBody(reply) : plainBody(reply);
    return reply.chunkBytes > 0 ? inChunks(body, reply) : body;
}

// The status line and header lines of the reply, without the blank line that ends them; an interim
// response first when the reply has one.
std::string headLines(const HttpReply& reply, const ReplyBody& body) {
    std::string head = reply.earlyHints ? "HTTP/1.1 103 Early Hints\r\nLink: </style.css>; rel=preload\r\n\r\n" : "";
    head += "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    if (reply.chunkBytes > 0) {
        head += "Transfer-Encoding: chunked\r\n";
    } else if (reply.announcesLength) {
        head += "Content-Length: " + std::to_string(body.size() + reply.missingBytes) + "\r\n";
    }
    return head + "Connection: close\r\n" + headerLines(reply.headers);
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The value of a header in the request head, empty without it; names compare without case.
std::string headerValue(const std::string& head, const std::string& name) {
    const std::string lowerHead = lowerCase(head);
    const std::size_t at = lowerHead.find("\r\n" + lowerCase(name) + ":");
    if (at == std::string::npos) return {};
    std::size_t start = at + name.size() + 3;
    const std::size_t end = head.find("\r\n", start);
    while (start < end && head[start] == ' ') ++start;
    return head.substr(start, end - start);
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

std::vector<HttpRequestRecord> LocalHttpServer::requests() const {
    const std::lock_guard lock(mMutex);
    return mRequested;
}

std::vector<std::string> LocalHttpServer::requestedPaths() const {
    std::vector<std::string> paths;
    for (const HttpRequestRecord& request : requests()) paths.push_back(request.path);
    return paths;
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
    HttpRequestRecord request = readRequest(connection);
    HttpReply reply{404, {{"Content-Type", "text/plain"}}, "not found", 0};
    {
        const std::lock_guard lock(mMutex);
        if (const auto found = mReplies.find(request.path); found != mReplies.end()) reply = found->second;
        mRequested.push_back(std::move(request));
    }
    const bool sent = reply.headerLineBytes > 0 ? sendEndlessHead(connection, reply) : sendReply(connection, reply);
    ++(sent ? mSent : mAbandoned);
    close(connection);
}

// The exchange stops counting as open when the last part of its reply starts to leave: the client
// can start its next exchange only once it has the whole reply, so the count never sees one
// exchange ending and the next one starting.
bool LocalHttpServer::sendReply(int connection, const HttpReply& reply) {
    const ReplyBody body = replyBody(reply);
    const std::string head = headLines(reply, body) + "\r\n";
    const int lastPart = body.hasFiller() ? 2 : body.first.empty() ? 0 : 1;
    bool counted = true;
    const auto leaveCount = [&] {
        if (std::exchange(counted, false)) --mActive;
    };
    const auto sendPart = [&](int part) {
        if (part == lastPart) leaveCount();
        if (part == 0) return sendAll(connection, head);
        if (part == 1) return sendAll(connection, body.first);
        return sendRepeated(connection, body.chunk, body.repeats) && sendAll(connection, body.last);
    };
    const bool sent = awaitOpenTogether(connection, reply.awaitedOpenTogether) &&
                      stall(connection, reply.delayMilliseconds) && sendPart(0) &&
                      stall(connection, reply.stallMilliseconds) && sendPart(1) && sendPart(2) &&
                      sendEndlessTrailer(connection, reply);
    leaveCount();
    return sent;
}

// A head that never ends: its lines, then header lines (or one line) until the client hangs up or,
// once `headerLineBytes` of them are sent, nothing until it hangs up. Never sent whole.
bool LocalHttpServer::sendEndlessHead(int connection, const HttpReply& reply) {
    --mActive;
    const auto sendFlood = [&] {
        return reply.oneHeaderLine ? sendOneHeaderLine(connection, reply.headerLineBytes)
                                   : sendHeaderLines(connection, reply.headerLineBytes);
    };
    if (stall(connection, reply.delayMilliseconds) && sendAll(connection, headLines(reply, ReplyBody{})) &&
        sendFlood()) {
        stall(connection, std::numeric_limits<int>::max());
    }
    return false;
}

// The trailer line that never ends, when the reply has one; then nothing until the client hangs up.
bool LocalHttpServer::sendEndlessTrailer(int connection, const HttpReply& reply) const {
    if (reply.trailerLineBytes == 0) return true;
    if (sendOneHeaderLine(connection, reply.trailerLineBytes)) stall(connection, std::numeric_limits<int>::max());
    return false;
}

HttpRequestRecord LocalHttpServer::readRequest(int connection) const {
    std::string received;
    std::size_t headEnd = std::string::npos;
    std::size_t wanted = MAX_REQUEST_BYTES;
    char buffer[4096];
    while (received.size() < wanted && !mStopping) {
        pollfd waiting{connection, POLLIN, 0};
        if (poll(&waiting, 1, POLL_STEP_MS) <= 0) continue;
        const ssize_t count = recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        received.append(buffer, static_cast<std::size_t>(count));
        if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
            const std::string length = headerValue(received.substr(0, headEnd + 2), "Content-Length");
            wanted = headEnd + 4 + (length.empty() ? 0 : std::stoul(length));
        }
    }
    HttpRequestRecord request;
    const std::size_t pathStart = received.find(' ');
    request.method = received.substr(0, pathStart);
    request.path = received.substr(pathStart + 1, received.find(' ', pathStart + 1) - pathStart - 1);
    if (headEnd != std::string::npos) {
        request.contentType = headerValue(received.substr(0, headEnd + 2), "Content-Type");
        request.body = received.substr(headEnd + 4);
    }
    return request;
}

// Sends as the client reads; false when the client hung up or the server is stopping.
bool LocalHttpServer::sendAll(int connection, std::string_view bytes) const {
    for (std::size_t offset = 0; offset < bytes.size();) {
        if (mStopping) return false;
        pollfd writable{connection, POLLOUT, 0};
        if (poll(&writable, 1, POLL_STEP_MS) <= 0) continue;
        const ssize_t sent =
            send(connection, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (sent <= 0) return false;
        offset += static_cast<std::size_t>(sent);
        mSentBytes += static_cast<std::size_t>(sent);
    }
    return true;
}

bool LocalHttpServer::sendRepeated(int connection, std::string_view bytes, std::size_t times) const {
    for (std::size_t sent = 0; sent < times; sent += times == ENDLESS ? 0 : 1) {
        if (!sendAll(connection, bytes)) return false;
    }
    return true;
}

// Header lines "X-H1: v", "X-H2: v", ... until at least `bytes` of them are sent (ENDLESS: until the
// client hangs up), a batch at a time.
bool LocalHttpServer::sendHeaderLines(int connection, std::size_t bytes) const {
    std::size_t line = 0;
    for (std::size_t sent = 0; sent < bytes;) {
        std::string batch;
        while (batch.size() < FILLER_CHUNK_BYTES && batch.size() < bytes - sent) {
            batch += "X-H" + std::to_string(++line) + ": v\r\n";
        }
        if (!sendAll(connection, batch)) return false;
        sent += batch.size();
    }
    return true;
}

// One header line "X-Long: vvv..." of at least `bytes` (ENDLESS: until the client hangs up), never
// ended.
bool LocalHttpServer::sendOneHeaderLine(int connection, std::size_t bytes) const {
    if (!sendAll(connection, "X-Long: ")) return false;
    const std::string batch(FILLER_CHUNK_BYTES, 'v');
    for (std::size_t sent = 0; sent < bytes; sent += batch.size()) {
        if (!sendAll(connection, batch)) return false;
    }
    return true;
}

// Waits, watching the connection; false when the client hung up or the server is stopping.
bool LocalHttpServer::stall(int connection, int milliseconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    return watchUntil(connection, [end] { return std::chrono::steady_clock::now() >= end; });
}

// Waits until as many exchanges have been open at one time; false as stall.
bool LocalHttpServer::awaitOpenTogether(int connection, int exchanges) const {
    return watchUntil(connection, [this, exchanges] { return mMostConcurrent >= exchanges; });
}

// Watches the connection until `done`; false when the client hung up or the server is stopping.
bool LocalHttpServer::watchUntil(int connection, const std::function<bool()>& done) const {
    while (!done()) {
        if (mStopping) return false;
        pollfd watching{connection, POLLRDHUP, 0};
        if (poll(&watching, 1, POLL_STEP_MS) > 0 && (watching.revents & (POLLRDHUP | POLLHUP | POLLERR))) return false;
    }
    return true;
}

}  // namespace testsupport
