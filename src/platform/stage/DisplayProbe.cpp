#include "platform/stage/DisplayProbe.h"

#include <X11/Xauth.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/util/PrintableText.h"

namespace platform {

namespace {

constexpr const char* SOCKET_FOLDER = "/tmp/.X11-unix/X";
constexpr std::string_view COOKIE = "MIT-MAGIC-COOKIE-1";
// The set-up's answers (its first byte), and the request that makes one round trip.
constexpr std::uint8_t SETUP_FAILED = 0;
constexpr std::uint8_t SETUP_SUCCESS = 1;
constexpr std::uint8_t GET_INPUT_FOCUS = 43;

using Outcome = DisplayProbe::Outcome;
using Answer = DisplayProbe::Answer;

// The display number of a local display name ("[unix]:N[.S]"); none for another machine's.
std::optional<std::string> localDisplayNumber(std::string_view display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view host = display.substr(0, colon);
    if (!host.empty() && host != "unix") return std::nullopt;
    std::string_view number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    return std::string(number);
}

class Connection {
public:
    Connection() = default;
    ~Connection() {
        if (mSocket >= 0) ::close(mSocket);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects to the display's socket, in the abstract namespace first as Xlib does; the system's
    // reason when neither takes the connection.
    std::optional<std::string> connectTo(const std::string& number) {
        const std::string path = SOCKET_FOLDER + number;
        if (connectTo(path, true) || connectTo(path, false)) return std::nullopt;
        return std::strerror(errno);
    }

    bool sendAll(const std::vector<std::uint8_t>& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t count = ::send(mSocket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return false;
            sent += static_cast<std::size_t>(count);
        }
        return true;
    }

    // Exactly `count` bytes; false when the display hangs up first.
    bool receive(std::size_t count, std::vector<std::uint8_t>& bytes) {
        bytes.assign(count, 0);
        std::size_t got = 0;
        while (got < count) {
            const ssize_t read = ::recv(mSocket, bytes.data() + got, count - got, 0);
            if (read < 0 && errno == EINTR) continue;
            if (read <= 0) return false;
            got += static_cast<std::size_t>(read);
        }
        return true;
    }

private:
    bool connectTo(const std::string& path, bool abstract) {
        if (mSocket >= 0) ::close(mSocket);
        mSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (mSocket < 0) return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        if (path.size() + offset >= sizeof(address.sun_path)) return false;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        // An abstract name is its bytes alone; a path ends with its terminating zero.
        const std::size_t used = offset + path.size() + (abstract ? 0 : 1);
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + used);
        return ::connect(mSocket, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    }

    int mSocket = -1;
};

void appendPadded(std::vector<std::uint8_t>& bytes, const char* data, std::size_t length) {
    bytes.insert(bytes.end(), data, data + length);
    bytes.resize((bytes.size() + 3) / 4 * 4, 0);
}

std::uint16_t littleEndian16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The connection set-up, least significant byte first, with the user's cookie for the display
// when XAUTHORITY (or ~/.Xauthority) holds one, as Xlib sends it.
std::vector<std::uint8_t> setupRequest(const std::string& number) {
    std::array<char, 256> host{};
    ::gethostname(host.data(), host.size() - 1);
    char* types[] = {const_cast<char*>(COOKIE.data())};
    const int typeLengths[] = {static_cast<int>(COOKIE.size())};
    Xauth* auth = XauGetBestAuthByAddr(FamilyLocal, static_cast<unsigned short>(std::strlen(host.data())),
                                       host.data(), static_cast<unsigned short>(number.size()), number.c_str(), 1,
                                       types, typeLengths);
    const std::size_t nameLength = auth ? auth->name_length : 0;
    const std::size_t dataLength = auth ? auth->data_length : 0;
    std::vector<std::uint8_t> request{'l', 0, 11, 0, 0, 0, static_cast<std::uint8_t>(nameLength),
                                      static_cast<std::uint8_t>(nameLength >> 8), static_cast<std::uint8_t>(dataLength),
                                      static_cast<std::uint8_t>(dataLength >> 8), 0, 0};
    if (auth) {
        appendPadded(request, auth->name, nameLength);
        appendPadded(request, auth->data, dataLength);
        XauDisposeAuth(auth);
    }
    return request;
}

Answer hungUpBeforeAnswering() { return {Outcome::Broken, "it hung up before its first answer"}; }

// The set-up's answer read whole: its 8-byte head and what follows.
Answer readSetup(Connection& connection) {
    std::vector<std::uint8_t> head;
    std::vector<std::uint8_t> rest;
    if (!connection.receive(8, head) || !connection.receive(std::size_t{littleEndian16(&head[6])} * 4, rest)) {
        return hungUpBeforeAnswering();
    }
    if (head[0] == SETUP_SUCCESS) return {Outcome::Answers, ""};
    // A refusal carries its reason: its length in the second byte, or the whole rest.
    const std::size_t length = head[0] == SETUP_FAILED ? std::min<std::size_t>(head[1], rest.size()) : rest.size();
    std::string reason(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length));
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\0')) reason.pop_back();
    return {Outcome::AuthorisationRefused, PrintableText::escaped(reason)};
}

// Whether the display's TCP port on this machine takes a connection, where Xlib goes when the
// display's socket does not.
bool listensOnLoopback(const std::string& number) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(6000 + std::stoi(number)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socket);
    return connected;
}

}  // namespace

Answer DisplayProbe::ask(std::string_view display) {
    const std::optional<std::string> number = localDisplayNumber(display);
    if (!number || number->size() > 5) return {};
    Connection connection;
    if (const auto refusal = connection.connectTo(*number)) {
        if (listensOnLoopback(*number)) return {};
        return {Outcome::Refused, *refusal};
    }
    const Answer answer = connection.sendAll(setupRequest(*number)) ? readSetup(connection) : hungUpBeforeAnswering();
    if (answer.outcome != Outcome::Answers) return answer;
    std::vector<std::uint8_t> reply;
    if (!connection.sendAll({GET_INPUT_FOCUS, 0, 1, 0}) || !connection.receive(32, reply)) {
        return {Outcome::Broken, "it hung up after its first answer"};
    }
    return answer;
}

}  // namespace platform
