#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vovuvuzo {
class Stage;
}  // namespace vovuvuzo

namespace game {

// A per-frame hook on the engine stage: once init has attached it, every frame calls each update
// function (in the order their keys were first added) and every seventh frame traces the watched
// values. Main thread only.
class GameClock {
public:
    // One watched value: a name and how to read it. The reader must keep alive what it reads.
    struct WatchedValue {
        std::string name;
        std::function<double()> read;
    };
    using Update = std::function<void()>;

    static constexpr int FPS = 60;
    // Frames skipped between two traces of the watched values.
    static constexpr int listenCountMax = 6;
    // Traces the registry on each addUpdate.
    static inline bool verbose = false;

    GameClock() = delete;

    // Calls onEF on every "enterFrame" of the engine stage (once, however often init runs).
    static void init(vovuvuzo::Stage& stage);
    // Stores the function under the key, replacing (in its place) a function of the same key.
    static void addUpdate(std::string key, Update update);
    static void removeUpdate(std::string_view key);
    // Watches the values: every seventh frame traces "-" and each value followed by ",".
    static void listen(std::vector<WatchedValue> params);
    // As listen, but only the first call ever registers.
    static void listenOne(std::vector<WatchedValue> params);
    // One frame: the updates, then the watch trace when its frame has come.
    static void onEF();

    // Forgets every update, watch and count and detaches from the stage (tests).
    static void resetForTesting();

private:
    static void traceWatches();
};

}  // namespace game
