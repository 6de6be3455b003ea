#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/util/LifetimeTracked.h"

namespace game {

class BlockDM;
class GameView;

// Watches a play screen during a headless run: one trace line per spawn, pass, group change,
// checkpoint, hit and end, each starting with "frame <n>", and the invariants of every frame
// (each obstacle running or pooled, never both; obstacles not passed are running; the character
// at x 100 with y in 143..443).
class HeadlessProbe : public platform::LifetimeTracked {
public:
    explicit HeadlessProbe(std::shared_ptr<GameView> view);

    void beginFrame(int frame) noexcept { mFrame = frame; }
    // Adds the spawn line of the frame, then checks the invariants: the first broken one, as
    // "frame <n>: <what broke>", or nothing.
    std::optional<std::string> endFrame();

    const std::vector<std::string>& lines() const noexcept { return mLines; }

private:
    void trace(const std::string& what);
    void probeSpawn();
    std::optional<std::string> brokenInvariant() const;

    std::shared_ptr<GameView> mView;
    int mFrame = 0;
    const BlockDM* mLastSpawned = nullptr;
    std::vector<std::string> mLines;
};

}  // namespace game
