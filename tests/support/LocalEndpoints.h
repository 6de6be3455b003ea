#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/system/Settings.h"
#include "support/FormDecoding.h"
#include "support/LocalHttpServer.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryStorage.h"

namespace testsupport {

// A server on 127.0.0.1 standing for the analytics collect endpoint (path "/collect", the setting
// "ga_url") and the ranking server (base "http://127.0.0.1", its port as "ranking_port"), set
// through the environment over a fresh storage directory without a settings file; English is the
// user's language. Settings are read afresh on both ends of the scope.
class LocalEndpoints {
public:
    LocalEndpoints() { platform::Settings::reload(); }
    ~LocalEndpoints() { platform::Settings::reload(); }
    LocalEndpoints(const LocalEndpoints&) = delete;
    LocalEndpoints& operator=(const LocalEndpoints&) = delete;

    // The requests received after the first `from`.
    std::vector<HttpRequestRecord> requestsAfter(std::size_t from) const {
        const auto all = server.requests();
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
    }

    static std::string settingVariable(const char* key) { return platform::Settings::environmentName(key); }

    TemporaryStorage storage;
    LocalHttpServer server;

private:
    std::string mCollectUrl = server.url("/collect");
    std::string mPort = std::to_string(server.port());
    ScopedEnvironment mGaUrl{settingVariable("ga_url").c_str(), mCollectUrl.c_str()};
    ScopedEnvironment mRankingUrl{settingVariable("ranking_url").c_str(), "http://127.0.0.1"};
    ScopedEnvironment mRankingPort{settingVariable("ranking_port").c_str(), mPort.c_str()};
    ScopedEnvironment mLanguage{"LANGUAGE", "en_US"};
};

// The form fields of a request, sorted by name: the order of the pairs carries no meaning.
inline FormPairs sortedFields(const HttpRequestRecord& request) {
    FormPairs fields = decodeForm(request.body);
    std::sort(fields.begin(), fields.end());
    return fields;
}

inline FormPairs sorted(FormPairs fields) {
    std::sort(fields.begin(), fields.end());
    return fields;
}

}  // namespace testsupport
