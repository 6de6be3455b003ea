/*
 * Runs the game's per-frame work from one process-wide ClockState, created on first use. init
 * hangs a single shared listener on the stage's enter-frame event and keeps the stage weakly. Each
 * onEF then calls the keyed update functions in list order and counts frames, tracing the watched
 * values on every seventh frame. resetForTesting detaches that same listener and clears all state.
 */
#include "game/app/GameClock.h"

#include <algorithm>
#include <memory>

#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/EventDispatcher.h"
#include "platform/app/Trace.h"
#include "platform/util/NumberConversion.h"

namespace game {

namespace {

struct ClockState {
    // Shared, so that a frame holds the function it runs even if that function removes itself.
    std::vector<std::pair<std::string, std::shared_ptr<const GameClock::Update>>> updates;
    // Each entry holds one listen call's values and is traced as one line.
    std::vector<std::vector<GameClock::WatchedValue>> listenParams;
    int listenCount = 0;
    bool hasOne = false;
    std::weak_ptr<vovuvuzo::EventDispatcher> stage;
};

ClockState& state() {
    static ClockState clock;
    return clock;
}

// One listener object for all calls, so resetForTesting removes exactly the one init added.
const vovuvuzo::EventListener& frameListener() {
    static const vovuvuzo::EventListener listener = vovuvuzo::EventListener::of([] { GameClock::onEF(); });
    return listener;
}

}  // namespace

void GameClock::init(vovuvuzo::Stage& stage) {
    stage.addEventListener(vovuvuzo::Event::ENTER_FRAME, frameListener());
    state().stage = stage.weak_from_this();
}

void GameClock::addUpdate(std::string key, Update update) {
    auto& updates = state().updates;
    const auto existing =
        std::find_if(updates.begin(), updates.end(), [&](const auto& entry) { return entry.first == key; });
    auto shared = std::make_shared<const Update>(std::move(update));
    // Replacing in place keeps the key's first position, so call order stays the order keys were
    // first added.
    if (existing != updates.end()) {
        existing->second = std::move(shared);
    } else {
        updates.emplace_back(std::move(key), std::move(shared));
    }
    // The registry is keyed by text, so it has no numbered entries to count.
    if (verbose) platform::trace("updates 0");
}

void GameClock::removeUpdate(std::string_view key) {
    std::erase_if(state().updates, [&](const auto& entry) { return entry.first == key; });
}

void GameClock::listen(std::vector<WatchedValue> params) { state().listenParams.push_back(std::move(params)); }

void GameClock::listenOne(std::vector<WatchedValue> params) {
    // Only resetForTesting clears this flag, so every later listenOne call is ignored.
    if (state().hasOne) return;
    state().hasOne = true;
    listen(std::move(params));
}

void GameClock::onEF() {
    ClockState& clock = state();
    // By index: an update may add or remove updates.
    for (std::size_t index = 0; index < clock.updates.size(); ++index) {
        // Copied before the call, since the update may erase or replace its own entry and
        // reallocate the vector.
        const std::shared_ptr<const Update> update = clock.updates[index].second;
        if (*update) (*update)();
    }
    // With listenCountMax 6, frames one to six raise the count from 0 to 6 and return; frame seven
    // traces and resets it to 0.
    if (clock.listenCount < listenCountMax) {
        ++clock.listenCount;
        return;
    }
    traceWatches();
    clock.listenCount = 0;
}

void GameClock::traceWatches() {
    for (const std::vector<WatchedValue>& watch : state().listenParams) {
        std::string text;
        // Each value gets a trailing comma, so an empty watch traces just "- ".
        for (const WatchedValue& value : watch) text += platform::numberToString(value.read()) + ",";
        platform::trace("- " + text);
    }
}

void GameClock::resetForTesting() {
    ClockState& clock = state();
    // Detach before the reset below, which drops the weak stage.
    if (const auto stage = clock.stage.lock()) {
        stage->removeEventListener(vovuvuzo::Event::ENTER_FRAME, frameListener());
    }
    clock = ClockState{};
}

}  // namespace game
