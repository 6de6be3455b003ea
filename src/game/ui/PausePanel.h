#pragma once

#include <string_view>

#include "toolkit/boards/YoltCook.h"

namespace game {

// The sign of a paused run: the stage dimmed as under the waiting panel, the picture "word_paused"
// in its middle and under it "word_paused_hint", the keys that go on. The main object shows it
// while a run is paused (by a pause key, a controller's pause button or the application losing the
// focus) and takes it away the moment the run resumes.
class PausePanel : public yolt::YoltCook {
public:
    PausePanel();

    std::string_view className() const noexcept override { return "PausePanel"; }
};

}  // namespace game
