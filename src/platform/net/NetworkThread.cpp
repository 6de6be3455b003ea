#include "platform/net/NetworkThread.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/app/ThreadName.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/CurlMulti.h"
#include "platform/net/HttpExchange.h"
#include "platform/net/HttpTransfer.h"
#include "platform/util/Error.h"

namespace platform {

namespace {

// The longest the thread waits with nothing to do; messages and libcurl's timeouts end it sooner.
constexpr int IDLE_WAIT_MS = 1000;

struct Message {
    enum class Kind { ADD, CANCEL, RESUME };
    Kind kind;
    std::shared_ptr<HttpExchange> exchange;
};

struct State {
    std::mutex mutex;
    std::vector<Message> inbox;
    bool stopping = false;
    // The thread's, for waking it: set once the thread made it, valid until the thread saw
    // `stopping`; null before and after.
    CurlMulti* multi = nullptr;
    // Why network requests are off, once the thread could not set up libcurl: for the whole process.
    std::string networkOff;
    std::thread thread;
    // The thread ended on its own, as it had no room to set up: the next request starts another.
    bool ended = false;
    // A later turn starts or wakes the thread for the requests added.
    bool wakeScheduled = false;
    std::once_flag stopsAtExit;
};

// Never destroyed: the exit handler may run after the statics are.
State& state() {
    static State& instance = *new State;
    return instance;
}

// An exchange that never got its transfer tells the main thread that it failed.
void failUnstarted(HttpExchange& exchange, const std::string& networkOff = {}) {
    exchange.finish(HttpExchange::Ending{CURLE_FAILED_INIT, false, false, false, {}, false, networkOff});
}

// An exchange for which there was no room fails as one whose body had none.
void failForWantOfMemory(HttpExchange& exchange) {
    HttpExchange::Ending ending{CURLE_OUT_OF_MEMORY};
    ending.outOfMemory = true;
    exchange.finish(std::move(ending));
}

// Fails the requests among `messages`, which no thread will run.
void failRequests(std::vector<Message>& messages, const std::string& networkOff = {}) {
    for (Message& message : messages) {
        if (message.kind == Message::Kind::ADD) failUnstarted(*message.exchange, networkOff);
    }
    messages.clear();
}

void failRequestsForWantOfMemory(std::vector<Message>& messages) {
    for (Message& message : messages) {
        if (message.kind == Message::Kind::ADD) failForWantOfMemory(*message.exchange);
    }
    messages.clear();
}

void apply(CurlMulti& multi, Message& message) {
    switch (message.kind) {
    case Message::Kind::ADD:
        try {
            multi.add(std::make_unique<HttpTransfer>(message.exchange));
        } catch (const Error&) {
            failUnstarted(*message.exchange);
        } catch (const std::bad_alloc&) {
            failForWantOfMemory(*message.exchange);
        }
        break;
    case Message::Kind::CANCEL: multi.cancel(message.exchange.get()); break;
    case Message::Kind::RESUME: multi.resume(message.exchange.get()); break;
    }
}

// Takes the messages queued; false once the thread is to stop, when they are only answered and the
// thread can no longer be woken.
bool takeMessages(std::vector<Message>& messages) {
    State& current = state();
    const std::lock_guard lock(current.mutex);
    messages.swap(current.inbox);
    if (current.stopping) current.multi = nullptr;
    return !current.stopping;
}

void stopAtExit() { NetworkThread::stop(); }

// libcurl, loaded here rather than on the main thread, and the multi handle; null, with the
// reason kept and every request queued failed, when either cannot be had: requests are then off.
// Without room for the multi handle, only the requests queued fail, and the thread ends.
// The exit handler is registered once libcurl is loaded, so that it runs before the one libcurl's
// TLS library registered as it loaded.
std::unique_ptr<CurlMulti> setUp() {
    State& current = state();
    std::string failure;
    std::unique_ptr<CurlMulti> multi;
    bool noRoom = false;
    if (CurlLibrary::loaded()) {
        std::call_once(current.stopsAtExit, [] { std::atexit(stopAtExit); });
        try {
            multi = std::make_unique<CurlMulti>();
        } catch (const Error& error) {
            failure = error.message();
        } catch (const std::bad_alloc&) {
            noRoom = true;
        }
    } else {
        failure = CurlLibrary::failure();
    }
    const std::lock_guard lock(current.mutex);
    if (multi) {
        current.multi = multi.get();
    } else if (noRoom) {
        current.ended = true;
        failRequestsForWantOfMemory(current.inbox);
    } else {
        current.networkOff = failure;
        failRequests(current.inbox, failure);
    }
    return multi;
}

// Frees the multi handle and every transfer on the way out.
void run() {
    ThreadName::set("qm-network");
    const std::unique_ptr<CurlMulti> multi = setUp();
    if (!multi) return;
    std::vector<Message> messages;
    while (takeMessages(messages)) {
        for (Message& message : messages) apply(*multi, message);
        messages.clear();
        multi->step();
        multi->wait(IDLE_WAIT_MS);
    }
    failRequests(messages);
}

// The thread reads the inbox and `stopping` under the same lock, so it is still waiting or about to
// when woken; before it made its multi handle, it reads them before it first waits.
void wakeUp(State& current) {
    const std::lock_guard lock(current.mutex);
    if (current.multi) current.multi->wakeUp();
}

bool endedOnItsOwn(State& current) {
    const std::lock_guard lock(current.mutex);
    return current.ended;
}

// A thread that cannot be started fails the requests waiting for it, as one without room to set up
// does.
void startOrWakeUp() {
    State& current = state();
    current.wakeScheduled = false;
    if (current.thread.joinable() && !endedOnItsOwn(current)) {
        wakeUp(current);
        return;
    }
    if (current.thread.joinable()) current.thread.join();
    const std::lock_guard lock(current.mutex);
    if (current.inbox.empty()) return;
    current.stopping = false;
    current.ended = false;
    try {
        current.thread = std::thread(run);
    } catch (const std::system_error&) {
        failRequestsForWantOfMemory(current.inbox);
    } catch (const std::bad_alloc&) {
        failRequestsForWantOfMemory(current.inbox);
    }
}

// What queueing a message did.
enum class Queued {
    // Requests are off: the message was answered instead.
    ANSWERED,
    // Messages queued before it still wait: the wake-up they had brings this one too.
    BEHIND_OTHERS,
    // The first waiting: the thread needs waking for it.
    FIRST,
};

Queued queue(State& current, Message message) {
    const std::lock_guard lock(current.mutex);
    if (!current.networkOff.empty()) {
        if (message.kind == Message::Kind::ADD) failUnstarted(*message.exchange, current.networkOff);
        return Queued::ANSWERED;
    }
    current.inbox.push_back(std::move(message));
    return current.inbox.size() == 1 ? Queued::FIRST : Queued::BEHIND_OTHERS;
}

// Messages that must reach the thread soon, once it runs or is about to start. A turn that resumes
// or cancels several transfers wakes the thread once: each wake-up costs the main thread a system
// call and a switch to another processor.
void postNow(Message message) {
    State& current = state();
    if (!current.thread.joinable() && !current.wakeScheduled) return;
    if (queue(current, std::move(message)) == Queued::FIRST && current.thread.joinable()) wakeUp(current);
}

}  // namespace

// The thread is started or woken on the next turn for every request added in this one, so that
// load() never waits for it and a burst of requests costs one wake-up. The wake-up is scheduled
// before the request is queued: when it cannot be, nothing was queued and nothing is pending. A
// request without room for its message fails on a later turn.
void NetworkThread::add(std::shared_ptr<HttpExchange> exchange) {
    State& current = state();
    if (!current.wakeScheduled) {
        MainLoop::post(&startOrWakeUp);
        current.wakeScheduled = true;
    }
    HttpExchange& added = *exchange;
    try {
        queue(current, {Message::Kind::ADD, std::move(exchange)});
    } catch (const std::bad_alloc&) {
        failForWantOfMemory(added);
    }
}

// Without room for the message, the transfer runs on to its end (at the latest its total timeout),
// and nobody reads it.
void NetworkThread::cancel(std::shared_ptr<HttpExchange> exchange) noexcept {
    try {
        postNow({Message::Kind::CANCEL, std::move(exchange)});
    } catch (const std::bad_alloc&) {
    }
}

void NetworkThread::resume(std::shared_ptr<HttpExchange> exchange) {
    postNow({Message::Kind::RESUME, std::move(exchange)});
}

// Requests queued for a thread not started yet fail here, as the thread fails those it took.
void NetworkThread::stop() noexcept {
    State& current = state();
    {
        const std::lock_guard lock(current.mutex);
        current.stopping = true;
        if (current.multi) current.multi->wakeUp();
        if (!current.thread.joinable() || current.ended) failRequests(current.inbox);
    }
    if (current.thread.joinable()) current.thread.join();
}

bool NetworkThread::running() noexcept {
    State& current = state();
    const std::lock_guard lock(current.mutex);
    return current.thread.joinable() && !current.ended && current.networkOff.empty();
}

}  // namespace platform
