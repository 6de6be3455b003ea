/*
 * Loads libcurl with dlopen on the first call to loaded(), failure() or get(), resolves every
 * function the struct holds, and sets up libcurl's global state with CurlAllocator's functions.
 * The outcome, either a library or a failure message, is computed once in a function-local static,
 * so first callers on several threads wait for that single load and later calls only read it.
 * gLoadingThread records which thread ran the load.
 */
#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <optional>
#include <string>

#include "platform/net/CurlAllocator.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

// The versioned file name, which loads without the development package's unversioned link.
constexpr const char* LIBRARY_FILE = "libcurl.so.4";

std::string lastLoaderError() {
    const char* reason = dlerror();
    // dlerror() may give null, in which case the message names no reason rather than taking a null
    // string.
    return reason ? reason : "unknown reason";
}

class Symbols {
public:
    explicit Symbols(void* library) : mLibrary(library) {}

    template <class Function>
    void resolve(Function& function, const char* name) const {
        // A missing symbol throws at once, so a library lacking any one function is never used.
        void* found = dlsym(mLibrary, name);
        if (!found) throw Error(std::string("libcurl lacks ") + name + ": " + lastLoaderError());
        function = reinterpret_cast<Function>(found);
    }

private:
    void* mLibrary;
};

CurlLibrary load() {
    // Kept for the whole process, as libcurl's global state is.
    void* library = dlopen(LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!library) throw Error(std::string("libcurl could not be loaded: ") + lastLoaderError());
    const Symbols symbols(library);
    // Value-initialised, so every pointer starts null until resolved.
    CurlLibrary curl{};
    symbols.resolve(curl.globalInitMem, "curl_global_init_mem");
    symbols.resolve(curl.versionInfo, "curl_version_info");
    symbols.resolve(curl.easyInit, "curl_easy_init");
    symbols.resolve(curl.easyCleanup, "curl_easy_cleanup");
    symbols.resolve(curl.easySetopt, "curl_easy_setopt");
    symbols.resolve(curl.easyGetinfo, "curl_easy_getinfo");
    symbols.resolve(curl.easyPause, "curl_easy_pause");
    symbols.resolve(curl.slistAppend, "curl_slist_append");
    symbols.resolve(curl.slistFreeAll, "curl_slist_free_all");
    symbols.resolve(curl.multiInit, "curl_multi_init");
    symbols.resolve(curl.multiAddHandle, "curl_multi_add_handle");
    symbols.resolve(curl.multiRemoveHandle, "curl_multi_remove_handle");
    symbols.resolve(curl.multiPerform, "curl_multi_perform");
    symbols.resolve(curl.multiInfoRead, "curl_multi_info_read");
    symbols.resolve(curl.multiPoll, "curl_multi_poll");
    symbols.resolve(curl.multiWakeup, "curl_multi_wakeup");
    symbols.resolve(curl.multiCleanup, "curl_multi_cleanup");
    symbols.resolve(curl.urlInit, "curl_url");
    symbols.resolve(curl.urlSet, "curl_url_set");
    symbols.resolve(curl.urlGet, "curl_url_get");
    symbols.resolve(curl.urlCleanup, "curl_url_cleanup");
    symbols.resolve(curl.freeMemory, "curl_free");
    // Runs only after every symbol resolved, so libcurl's global set-up happens at most once, with
    // allocations already routed through CurlAllocator.
    curl.globalInitMem(CURL_GLOBAL_DEFAULT, &CurlAllocator::allocate, &CurlAllocator::release,
                       &CurlAllocator::reallocate, &CurlAllocator::duplicate, &CurlAllocator::allocateZeroed);
    return curl;
}

struct LoadOutcome {
    std::optional<CurlLibrary> library;
    std::string failure;
};

// Atomic because loadingThread() may be read from another thread while the load is still running.
std::atomic<std::thread::id> gLoadingThread;

LoadOutcome loadOrSayWhyNot() {
    // Recorded before the attempt, so a failed load still names its thread.
    gLoadingThread = std::this_thread::get_id();
    try {
        return LoadOutcome{load(), {}};
    } catch (const Error& error) {
        // Only Error is turned into a failure message.
        return LoadOutcome{std::nullopt, error.message()};
    }
}

const LoadOutcome& outcome() {
    // A function-local static is initialised once even under concurrent first calls; the others
    // block until it is done.
    static const LoadOutcome loadedOnce = loadOrSayWhyNot();
    return loadedOnce;
}

}  // namespace

const CurlLibrary* CurlLibrary::loaded() {
    const LoadOutcome& once = outcome();
    // The pointer points into the static outcome and stays valid for the life of the process.
    return once.library ? &*once.library : nullptr;
}

const std::string& CurlLibrary::failure() { return outcome().failure; }

std::thread::id CurlLibrary::loadingThread() noexcept { return gLoadingThread; }

const CurlLibrary& CurlLibrary::get() {
    if (const CurlLibrary* library = loaded()) return *library;
    // get() throws rather than give null: callers reach it only after loaded() succeeded.
    throw Error("libcurl is not loaded.");
}

}  // namespace platform
