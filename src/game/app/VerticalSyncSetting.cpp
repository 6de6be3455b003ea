#include "game/app/VerticalSyncSetting.h"

#include <algorithm>

#include "platform/app/Trace.h"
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

bool VerticalSyncSetting::wanted() { return wanted(platform::Settings::findNonEmpty(KEY)); }

bool VerticalSyncSetting::wanted(const std::optional<platform::Settings::Setting>& setting) {
    if (!setting) return true;
    const platform::Value& value = setting->value;
    if (value.isBoolean()) return value.asBoolean();
    if (value.isString() && isWord(value.asString(), "on")) return true;
    if (value.isString() && isWord(value.asString(), "off")) return false;
    // The value as JSON: a text quoted, and on one line whatever it holds.
    const char* const expected = setting->fromEnvironment ? "on or off" : "\"on\", \"off\", true or false";
    platform::trace("[Settings] " + setting->origin + " is " + platform::Json::stringify(value) + ": " + expected +
                    " expected; vertical sync stays on");
    return true;
}

}  // namespace game
