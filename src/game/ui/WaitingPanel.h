#pragma once

#include <string_view>

#include "toolkit/boards/YoltCook.h"

namespace game {

// A short dimming overlay: a black veil at alpha 0.7 over the stage rectangle with the picture
// "word_waiting" in its middle. Shown while a slow outside screen opens; it closes itself (without
// being disposed) after the time given to autoClose, counted in frames while it is on the stage.
class WaitingPanel : public yolt::YoltCook {
public:
    WaitingPanel();

    // Closes the panel after the integer part of seconds x 60 frames (the next frame for 0 or
    // less); called again while counting, it restarts the count with the new time.
    void autoClose(double seconds);

    // Frames left before the panel closes itself.
    int closeCount = 0;

    std::string_view className() const noexcept override { return "WaitingPanel"; }

private:
    void onClose();
};

}  // namespace game
