#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/URLVariables.h"
#include "platform/util/LifetimeTracked.h"
#include "platform/util/NativeEvent.h"
#include "platform/util/Value.h"

namespace services {

// The ranking server's client: posts each finished run's score (and, on request, a login) as a
// form-encoded POST to port `port()` of the server, and takes over the settings a newer code-1
// reply carries, through the stored settings' updateFromServer only. A reply longer than
// REPLY_LIMIT bytes fails its request. With no server configured nothing is sent. Main thread
// only.
class YxHome : public platform::LifetimeTracked {
public:
    static constexpr std::string_view ADD_USER = "/users/login";
    static constexpr std::string_view ADD_RANK = "/record/add";
    static constexpr int DEFAULT_PORT = 901;
    static constexpr std::size_t REPLY_LIMIT = 64 * 1024;

    static YxHome& getInstance();
    // Forgets the client; the next getInstance makes a new one (the services' shutdown, tests).
    static void reset() noexcept;

    // ":" and the setting "ranking_port" (DEFAULT_PORT when unset or not a port number).
    static std::string port();

    // The server's base address ("http://" or "https://" and the host, no trailing "/"): the
    // setting "ranking_dev_url" when Vorn.isConnectLocal is set, else "ranking_url"; no host is
    // built in.
    std::string url() const;

    // Empties the form fields, keeps the player id and makes the language tag.
    void init(std::string userID);
    void addScore(int score);
    void regeistUser();

private:
    YxHome() = default;

    void resetUV();
    void getData();
    void handle_receive(platform::NativeEvent& event);
    void takeOver(const platform::ValueObject& reply);

    platform::URLVariables uv;
    std::string finalUrl;
    std::string local_language;
    std::string userID;

    static std::unique_ptr<YxHome> instance;
};

}  // namespace services
