#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace game {

// The setting "vsync", which tells whether the game's window asks for vertical sync: "on" or "off"
// in any letter case. Unset or empty, it is on (an empty QUARTZMEADOW_VSYNC leaves what
// settings.json says; platform::Settings::getNonEmpty). Any other value, a number of the file
// among them, is traced in one line naming it and leaves vertical sync on.
class VerticalSyncSetting {
public:
    static constexpr std::string_view KEY = "vsync";

    VerticalSyncSetting() = delete;

    // From the settings: the environment variable QUARTZMEADOW_VSYNC, else settings.json.
    static bool wanted();
    // From the setting's value (none: unset).
    static bool wanted(const std::optional<std::string>& value);
};

}  // namespace game
