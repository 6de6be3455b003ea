#include "game/app/VerticalSyncSetting.h"

#include <algorithm>

#include "platform/app/Trace.h"
#include "platform/system/Settings.h"
#include "platform/util/Json.h"
#include "platform/util/Value.h"

namespace game {

namespace {

// Whether `text` is `word` (lower case) in any letter case.
bool isWord(std::string_view text, std::string_view word) {
    return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char letter, char lower) {
        return (letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter) == lower;
    });
}

}  // namespace

bool VerticalSyncSetting::wanted() { return wanted(platform::Settings::getNonEmpty(KEY)); }

bool VerticalSyncSetting::wanted(const std::optional<std::string>& value) {
    if (!value || value->empty() || isWord(*value, "on")) return true;
    if (isWord(*value, "off")) return false;
    // The value as a JSON string: quoted, and on one line whatever it holds.
    platform::trace("[Settings] \"" + std::string(KEY) + "\" is " + platform::Json::stringify(platform::Value(*value)) +
                    ": on or off expected; vertical sync stays on");
    return true;
}

}  // namespace game
