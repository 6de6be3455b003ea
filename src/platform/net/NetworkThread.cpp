#include "platform/net/NetworkThread.h"

#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/app/MainLoop.h"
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
    // The thread's, for waking it: valid while the thread runs, until it saw `stopping`.
    CurlMulti* multi = nullptr;
    std::thread thread;
    // A later turn starts or wakes the thread for the requests added.
    bool wakeScheduled = false;
    bool stopsAtExit = false;
};

// Never destroyed: the exit handler may run after the statics are.
State& state() {
    static State& instance = *new State;
    return instance;
}

// An exchange that never got its transfer tells the main thread that it failed.
void failUnstarted(HttpExchange& exchange) { exchange.finish(HttpExchange::Ending{CURLE_FAILED_INIT}); }

void apply(CurlMulti& multi, Message& message) {
    switch (message.kind) {
    case Message::Kind::ADD:
        try {
            multi.add(std::make_unique<HttpTransfer>(message.exchange));
        } catch (const Error&) {
            failUnstarted(*message.exchange);
        }
        break;
    case Message::Kind::CANCEL: multi.cancel(message.exchange.get()); break;
    case Message::Kind::RESUME: multi.resume(message.exchange.get()); break;
    }
}

// Takes the messages queued; false once the thread is to stop, when they are only answered.
bool takeMessages(std::vector<Message>& messages) {
    State& current = state();
    const std::lock_guard lock(current.mutex);
    messages.swap(current.inbox);
    return !current.stopping;
}

// Frees the multi handle and every transfer on the way out.
void run(std::unique_ptr<CurlMulti> multi) {
    std::vector<Message> messages;
    while (takeMessages(messages)) {
        for (Message& message : messages) apply(*multi, message);
        messages.clear();
        multi->step();
        multi->wait(IDLE_WAIT_MS);
    }
    for (Message& message : messages) {
        if (message.kind == Message::Kind::ADD) failUnstarted(*message.exchange);
    }
}

void stopAtExit() { NetworkThread::stop(); }

void start(State& current) {
    auto multi = std::make_unique<CurlMulti>();
    current.multi = multi.get();
    current.stopping = false;
    current.thread = std::thread(run, std::move(multi));
    if (!std::exchange(current.stopsAtExit, true)) std::atexit(stopAtExit);
}

// The thread reads the inbox and `stopping` under the same lock, so it is still waiting or about to
// when woken.
void wakeUp(State& current) {
    const std::lock_guard lock(current.mutex);
    current.multi->wakeUp();
}

void startOrWakeUp() {
    State& current = state();
    current.wakeScheduled = false;
    if (!current.thread.joinable()) start(current);
    wakeUp(current);
}

void queue(State& current, Message message) {
    const std::lock_guard lock(current.mutex);
    current.inbox.push_back(std::move(message));
}

// Messages that must reach the thread soon, once it runs or is about to start.
void postNow(Message message) {
    State& current = state();
    if (!current.thread.joinable() && !current.wakeScheduled) return;
    queue(current, std::move(message));
    if (current.thread.joinable()) wakeUp(current);
}

}  // namespace

// The thread is started or woken on the next turn for every request added in this one, so that
// load() never waits for it and a burst of requests costs one wake-up.
void NetworkThread::add(std::shared_ptr<HttpExchange> exchange) {
    State& current = state();
    queue(current, {Message::Kind::ADD, std::move(exchange)});
    if (!std::exchange(current.wakeScheduled, true)) MainLoop::post(&startOrWakeUp);
}

void NetworkThread::cancel(std::shared_ptr<HttpExchange> exchange) {
    postNow({Message::Kind::CANCEL, std::move(exchange)});
}

void NetworkThread::resume(std::shared_ptr<HttpExchange> exchange) {
    postNow({Message::Kind::RESUME, std::move(exchange)});
}

void NetworkThread::stop() noexcept {
    State& current = state();
    if (!current.thread.joinable()) return;
    {
        const std::lock_guard lock(current.mutex);
        current.stopping = true;
        current.multi->wakeUp();
    }
    current.thread.join();
    current.multi = nullptr;
}

bool NetworkThread::running() noexcept { return state().thread.joinable(); }

}  // namespace platform
