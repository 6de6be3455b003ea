#include "platform/system/Settings.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/app/Trace.h"
#include "platform/fs/File.h"
#include "platform/util/Error.h"
#include "platform/util/Json.h"
#include "platform/util/NumberConversion.h"
#include "platform/util/Value.h"

namespace platform {

namespace {

constexpr std::string_view TRACE_PREFIX = "[Settings] ";

struct FileSettings {
    bool loaded = false;
    ValueObject members;
};

FileSettings& fileSettings() {
    static FileSettings settings;
    return settings;
}

// The file's object, or an empty one (traced) when the file is missing, unreadable or malformed.
ValueObject readObject(const File& file) {
    if (!file.exists()) return {};
    try {
        const std::vector<std::uint8_t> bytes = file.readBytes(Settings::MAX_FILE_SIZE);
        const Value parsed = Json::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (parsed.isObject()) return parsed.asObject();
        trace(std::string(TRACE_PREFIX) + file.nativePath() + " is not a JSON object; ignored");
    } catch (const Error& error) {
        trace(std::string(TRACE_PREFIX) + file.nativePath() + " cannot be read; ignored: " + error.message());
    }
    return {};
}

File settingsFile() { return File::applicationStorageDirectory().resolvePath(Settings::FILE_NAME); }

ValueObject loadMembers() {
    const File file = settingsFile();
    const ValueObject read = readObject(file);
    ValueObject members;
    for (const auto& [key, value] : read.properties()) {
        if (value.isString() || value.isNumber() || value.isBoolean()) {
            members.set(key, value);
        } else {
            trace(std::string(TRACE_PREFIX) + "\"" + key + "\" of " + file.nativePath() +
                  " is not a string, a number or a boolean; ignored");
        }
    }
    return members;
}

const ValueObject& members() {
    FileSettings& settings = fileSettings();
    if (!settings.loaded) {
        settings.members = loadMembers();
        settings.loaded = true;
    }
    return settings.members;
}

// The file's value of `key` as text, or none.
std::optional<std::string> fileValue(std::string_view key) {
    const Value& value = members().get(key);
    if (value.isUndefined()) return std::nullopt;
    return value.toString();
}

}  // namespace

std::optional<std::string> Settings::get(std::string_view key) {
    if (const char* value = std::getenv(environmentName(key).c_str())) return std::string(value);
    return fileValue(key);
}

std::optional<Settings::Setting> Settings::findNonEmpty(std::string_view key) {
    const std::string variableName = environmentName(key);
    const char* variable = std::getenv(variableName.c_str());
    if (variable && *variable) return Setting{Value(std::string(variable)), true, variableName};
    const Value& value = members().get(key);
    if (value.isUndefined() || (value.isString() && value.asString().empty())) return std::nullopt;
    return Setting{value, false, "\"" + std::string(key) + "\" of " + settingsFile().nativePath()};
}

std::string Settings::environmentName(std::string_view key) {
    std::string name(ENVIRONMENT_PREFIX);
    for (const char character : key) {
        const bool isDigit = character >= '0' && character <= '9';
        const bool isLower = character >= 'a' && character <= 'z';
        const bool isUpper = character >= 'A' && character <= 'Z';
        if (isLower) {
            name += static_cast<char>(character - 'a' + 'A');
        } else {
            name += isDigit || isUpper ? character : '_';
        }
    }
    return name;
}

void Settings::reload() { fileSettings() = FileSettings{}; }

}  // namespace platform
