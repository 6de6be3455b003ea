#pragma once

#include <optional>
#include <string_view>

#include "platform/system/Settings.h"

namespace game {

// The setting "vsync", which tells whether the game's window asks for vertical sync: "on" or "off"
// in any letter case, and in settings.json also true or false. Unset or empty, it is on (an empty
// QUARTZMEADOW_VSYNC leaves what settings.json says; platform::Settings::findNonEmpty). Any other
// value, a number of the file among them, is traced in one line naming where it came from (the
// environment variable, or the member of settings.json) and leaves vertical sync on.
class VerticalSyncSetting {
public:
    static constexpr std::string_view KEY = "vsync";

    VerticalSyncSetting() = delete;

    // From the settings: the environment variable QUARTZMEADOW_VSYNC, else settings.json.
    static bool wanted();
    // From the setting found (none: unset).
    static bool wanted(const std::optional<platform::Settings::Setting>& setting);
};

}  // namespace game
