#pragma once

#include <curl/curl.h>

#include <string>
#include <thread>

namespace platform {

// The functions of libcurl this layer calls, from the library loaded on first use rather than at
// start-up: most launches make no request, and libcurl brings the TLS, Kerberos and LDAP libraries
// along, whose loading and relocation would add tens of milliseconds to every launch. The network
// thread loads it, so that no turn of the main loop pays for that either.
struct CurlLibrary {
    decltype(&curl_global_init_mem) globalInitMem;
    decltype(&curl_version_info) versionInfo;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_cleanup) easyCleanup;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    decltype(&curl_easy_pause) easyPause;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
    decltype(&curl_multi_init) multiInit;
    decltype(&curl_multi_add_handle) multiAddHandle;
    decltype(&curl_multi_remove_handle) multiRemoveHandle;
    decltype(&curl_multi_perform) multiPerform;
    decltype(&curl_multi_info_read) multiInfoRead;
    decltype(&curl_multi_poll) multiPoll;
    decltype(&curl_multi_wakeup) multiWakeup;
    decltype(&curl_multi_cleanup) multiCleanup;
    decltype(&curl_url) urlInit;
    decltype(&curl_url_set) urlSet;
    decltype(&curl_url_get) urlGet;
    decltype(&curl_url_cleanup) urlCleanup;
    decltype(&curl_free) freeMemory;

    // The library, loaded and its global state set up on the first call, its allocations going
    // through CurlAllocator; null when it or one of its
    // functions cannot be found (failure() says why): network requests are then off. The load is
    // tried once per process; any thread may call it.
    static const CurlLibrary* loaded();
    // Why loaded() gave no library; empty when it gave one.
    static const std::string& failure();
    // The library, once loaded() gave it; Error otherwise.
    static const CurlLibrary& get();
    // The thread that loaded the library, or tried to; no thread's id before the first loaded().
    static std::thread::id loadingThread() noexcept;
};

}  // namespace platform
