#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

// What the server answers for one path.
struct HttpReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // sent after Content-Length
    std::string body;
    int stallMilliseconds = 0;  // pause between the headers and the body
    int delayMilliseconds = 0;  // pause before anything is sent (a server that does not answer)
    std::size_t fillerBytes = 0;  // spaces that follow the body as part of it (a huge reply)
    bool announcesLength = true;  // false: no Content-Length, the body ends as the connection closes
    // true: the body and its filler go out as one gzip stream (a bomb when the filler is large: each
    // MiB of spaces takes about 1 KB on the wire); `headers` name the encoding it is sent in.
    bool gzipped = false;
    // Not 0: the body and its filler go out in the chunked transfer encoding, in chunks of this many
    // bytes (a body of one-byte chunks: "1\r\nX\r\n" ...), without Content-Length.
    std::size_t chunkBytes = 0;
    // Not 0: a head without end. Header lines "X-H1: v", "X-H2: v", ... of this many bytes follow
    // `headers`, then nothing more until the client hangs up (ENDLESS: lines until it hangs up).
    std::size_t headerLineBytes = 0;
    // With `headerLineBytes`: they go out as one header line "X-Long: vvv..." that never ends.
    bool oneHeaderLine = false;
    // true: an interim "103 Early Hints" response with a Link header comes before the reply.
    bool earlyHints = false;
    // With `chunkBytes`: trailer lines sent after the last chunk.
    std::vector<std::pair<std::string, std::string>> trailers = {};
    // With `chunkBytes`, not 0: after the trailers, one trailer line "X-Long: vvv..." of at least this
    // many bytes (ENDLESS: until the client hangs up) that never ends; the reply is never sent whole.
    std::size_t trailerLineBytes = 0;
    // With a Content-Length: the length announces this many bytes more than are sent, and the
    // connection closes after those sent (a reply cut short).
    std::size_t missingBytes = 0;
    // Not 0: nothing is sent (the delay not yet begun) until this many exchanges have been open at
    // one time, the most seen so far, or the client hangs up. A test that checks exchanges overlap
    // so waits for them to, rather than hoping a pause is long enough for the last one to connect.
    int awaitedOpenTogether = 0;
};

// Filler for a reply streamed until the client hangs up or the server stops.
inline constexpr std::size_t ENDLESS = static_cast<std::size_t>(-1);

// One request as the server received it.
struct HttpRequestRecord {
    std::string method;
    std::string path;
    std::string contentType;  // the Content-Type header, empty without one
    std::string body;         // Content-Length bytes after the headers
};

// A small HTTP/1.1 server on 127.0.0.1 (a port the system picks) for tests: one thread accepts,
// one thread per connection reads one request (a body by its Content-Length), records it, answers
// from the replies set with `reply` for its path (any method), 404 for any other path, and closes
// the connection. Delays, stalls and sending end early when the client hangs up or the server
// stops, so hostile replies (huge, streamed without end, compressed bombs, heads without end, tiny
// chunks) are served as long as a client reads.
class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void reply(const std::string& path, HttpReply reply);
    std::string url(const std::string& path) const;
    std::uint16_t port() const noexcept { return mPort; }

    // Requests received so far, in order of arrival.
    std::vector<HttpRequestRecord> requests() const;
    // Their paths.
    std::vector<std::string> requestedPaths() const;
    // The most exchanges open at one time, each counted from its connection until its reply starts.
    int mostConcurrentConnections() const { return mMostConcurrent; }
    // Connections whose client went away before the whole reply was sent.
    int abandonedReplies() const { return mAbandoned; }
    // Replies sent whole.
    int sentReplies() const { return mSent; }
    // Bytes of replies sent so far, heads included.
    std::size_t sentBytes() const { return mSentBytes; }

private:
    void acceptConnections();
    void answer(int connection);
    bool sendReply(int connection, const HttpReply& reply);
    bool sendEndlessHead(int connection, const HttpReply& reply);
    HttpRequestRecord readRequest(int connection) const;
    bool sendAll(int connection, std::string_view bytes) const;
    bool sendRepeated(int connection, std::string_view bytes, std::size_t times) const;
    bool sendHeaderLines(int connection, std::size_t bytes) const;
    bool sendOneHeaderLine(int connection, std::size_t bytes) const;
    bool sendEndlessTrailer(int connection, const HttpReply& reply) const;
    bool stall(int connection, int milliseconds) const;
    bool awaitOpenTogether(int connection, int exchanges) const;
    bool watchUntil(int connection, const std::function<bool()>& done) const;

    int mListener = -1;
    std::uint16_t mPort = 0;
    std::atomic<bool> mStopping{false};
    std::atomic<int> mActive{0};
    std::atomic<int> mMostConcurrent{0};
    std::atomic<int> mAbandoned{0};
    std::atomic<int> mSent{0};
    mutable std::atomic<std::size_t> mSentBytes{0};
    mutable std::mutex mMutex;
    std::map<std::string, HttpReply> mReplies;
    std::vector<HttpRequestRecord> mRequested;
    std::vector<std::thread> mConnections;
    std::thread mAcceptor;
};

}  // namespace testsupport
