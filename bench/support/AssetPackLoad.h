#pragma once

#include <memory>

#include "engine/core/Vovuvuzo.h"

namespace benchsupport {

// The folders of the application directory the game loads at start-up, in its order.
inline constexpr const char* ASSET_PACK_FOLDERS[] = {"textures/4x", "data", "pe"};

// An iPhone engine on a headless stage whose GPU context does nothing, current while it lives:
// textures loaded meanwhile go to it at no driver cost. Disposed at the end.
class NullGpuEngine {
public:
    NullGpuEngine();
    ~NullGpuEngine();
    NullGpuEngine(const NullGpuEngine&) = delete;
    NullGpuEngine& operator=(const NullGpuEngine&) = delete;

private:
    std::shared_ptr<vovuvuzo::Vovuvuzo> mEngine;
};

// Loads the asset pack of the application directory headless as the game does (the three folders
// through the asset manager at scale 2), running the main loop until the progress reaches 1.0,
// and returns the milliseconds it took. Needs a current engine; throws when the pack does not load.
double loadAssetPackMs();

}  // namespace benchsupport
