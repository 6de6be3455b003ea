// A game controller's buttons the game answers.
#include "game/app/PadControls.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using game::PadControls;
using Control = game::KeyControls::Control;
using platform::GamepadButton;

// Start is the pause of a run (and its resume) as on every controller, and the main button where no
// run is played; the north button is the leaderboard button, as L.
TEST(PadControls, TheDPadSteersSouthIsTheMainButtonNorthTheLeaderboardBackOrGuidePausesAndStartPausesOrStarts) {
    const std::pair<GamepadButton, Control> buttons[] = {
        {GamepadButton::DPadUp, Control::ArrowUp},       {GamepadButton::DPadDown, Control::ArrowDown},
        {GamepadButton::South, Control::MainButton},     {GamepadButton::Start, Control::PauseOrMainButton},
        {GamepadButton::Back, Control::Pause},           {GamepadButton::Guide, Control::Pause},
        {GamepadButton::North, Control::Leaderboard},    {GamepadButton::East, Control::None},
        {GamepadButton::West, Control::None},            {GamepadButton::DPadLeft, Control::None},
        {GamepadButton::LeftShoulder, Control::None},
    };
    for (const auto& [button, control] : buttons) {
        EXPECT_EQ(PadControls::controlOf(button), control) << static_cast<int>(button);
    }
}

}  // namespace
