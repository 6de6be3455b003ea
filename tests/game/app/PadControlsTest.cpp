// A game controller's buttons the game answers.
#include "game/app/PadControls.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using game::PadControls;
using Control = game::KeyControls::Control;
using platform::GamepadButton;

TEST(PadControls, TheDPadSteersTheSouthButtonOrStartIsTheMainButtonAndBackOrGuidePauses) {
    const std::pair<GamepadButton, Control> buttons[] = {
        {GamepadButton::DPadUp, Control::ArrowUp},       {GamepadButton::DPadDown, Control::ArrowDown},
        {GamepadButton::South, Control::MainButton},     {GamepadButton::Start, Control::MainButton},
        {GamepadButton::Back, Control::Pause},           {GamepadButton::Guide, Control::Pause},
        {GamepadButton::East, Control::None},            {GamepadButton::North, Control::None},
        {GamepadButton::DPadLeft, Control::None},        {GamepadButton::LeftShoulder, Control::None},
    };
    for (const auto& [button, control] : buttons) {
        EXPECT_EQ(PadControls::controlOf(button), control) << static_cast<int>(button);
    }
}

}  // namespace
