/*
 * Resolves each setting from its environment variable first and from the JSON file second.
 * members() reads the file lazily into one function-local FileSettings, keeps only its strings,
 * numbers and booleans, and holds them until reload() resets that state so the next lookup reads
 * the file again. readObject turns each failure (missing, too large, not a regular file, not JSON,
 * not an object) into an empty object, and traces every case but a missing file, so a bad file
 * never stops a lookup. get gives text from either source, while findNonEmpty keeps the file's
 * Value unchanged and records where it came from.
 */
#include "platform/system/Settings.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/app/Trace.h"
#include "platform/fs/File.h"
#include "platform/fs/RegularFileReader.h"
#include "platform/util/Json.h"
#include "platform/util/NumberConversion.h"
#include "platform/util/SyntaxError.h"
#include "platform/util/Value.h"

namespace platform {

namespace {

constexpr std::string_view TRACE_PREFIX = "[Settings] ";

struct FileSettings {
    // Kept apart from members being empty, so a missing or empty file is read once rather than on
    // every lookup.
    bool loaded = false;
    ValueObject members;
};

FileSettings& fileSettings() {
    static FileSettings settings;
    return settings;
}

// What keeps the file from being read (other than its absence), in words.
std::string readingProblem(RegularFileReader::Problem problem) {
    using Problem = RegularFileReader::Problem;
    switch (problem) {
    case Problem::Folder: return "is a folder";
    case Problem::NotRegularFile: return "is not a regular file";
    // MAX_FILE_SIZE >> 20 is the limit in MiB: 1 << 20 gives "is larger than 1 MiB".
    case Problem::TooLarge: return "is larger than " + std::to_string(Settings::MAX_FILE_SIZE >> 20) + " MiB";
    default: return "cannot be read";
    }
}

// "line L, column C" of the byte at `offset` of `text`, the column counting UTF-8 characters.
std::string lineAndColumn(std::string_view text, std::size_t offset) {
    const std::string_view before = text.substr(0, offset);
    const std::size_t lineBreak = before.rfind('\n');
    const std::string_view lineBefore = lineBreak == std::string_view::npos ? before : before.substr(lineBreak + 1);
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so a multi-byte character adds a single
    // column.
    const auto isCharacterStart = [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; };
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    const auto column = std::count_if(lineBefore.begin(), lineBefore.end(), isCharacterStart) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// What is wrong with text that Json::parse refused, and where.
std::string jsonProblem(std::string_view text) {
    const std::optional<std::size_t> offset = Json::errorOffset(text);
    // When Json::parse refused the text but errorOffset gives no offset, the problem is reported
    // as nesting beyond MAX_DEPTH.
    if (!offset) return "nests deeper than " + std::to_string(Json::MAX_DEPTH) + " levels";
    // An error at the very end means the text stopped inside a value, such as an unclosed brace.
    if (*offset == text.size()) return "is not valid JSON: it ends too soon, at " + lineAndColumn(text, *offset);
    return "is not valid JSON at " + lineAndColumn(text, *offset);
}

void traceIgnored(const File& file, const std::string& problem) {
    trace(std::string(TRACE_PREFIX) + file.nativePath() + " " + problem + "; the defaults are used");
}

// The file's object, or an empty one when the file is missing, cannot be read or holds no JSON
// object (traced in one line that names the file and says what is wrong with it).
ValueObject readObject(const File& file) {
    const RegularFileReader::Content content = RegularFileReader::read(file.nativePath(), Settings::MAX_FILE_SIZE);
    // A missing file is the normal case and is not traced.
    if (content.problem == RegularFileReader::Problem::Missing) return {};
    if (content.problem != RegularFileReader::Problem::None) {
        traceIgnored(file, readingProblem(content.problem));
        return {};
    }
    const std::string_view text(reinterpret_cast<const char*>(content.bytes.data()), content.bytes.size());
    try {
        const Value parsed = Json::parse(text);
        // Any other JSON value, such as an array or a bare string, rejects the whole file.
        if (parsed.isObject()) return parsed.asObject();
        traceIgnored(file, "is not a JSON object");
    } catch (const SyntaxError&) {
        traceIgnored(file, jsonProblem(text));
    }
    return {};
}

File settingsFile() { return File::applicationStorageDirectory().resolvePath(Settings::FILE_NAME); }

ValueObject loadMembers() {
    const File file = settingsFile();
    const ValueObject read = readObject(file);
    ValueObject members;
    for (const auto& [key, value] : read.properties()) {
        // Nested objects, arrays and null are dropped one member at a time, keeping the rest of
        // the file.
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
    // The first lookup reads the file; later ones return the cached object until reload().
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
    // Numbers and booleans become text through Value::toString.
    return value.toString();
}

}  // namespace

std::optional<std::string> Settings::get(std::string_view key) {
    // A set variable wins even when empty.
    if (const char* value = std::getenv(environmentName(key).c_str())) return std::string(value);
    return fileValue(key);
}

std::optional<Settings::Setting> Settings::findNonEmpty(std::string_view key) {
    const std::string variableName = environmentName(key);
    const char* variable = std::getenv(variableName.c_str());
    // Only a non-empty variable counts here; an empty one falls through to the file. Its text is
    // wrapped as a string Value, so a number given there stays text.
    if (variable && *variable) return Setting{Value(std::string(variable)), true, variableName};
    const Value& value = members().get(key);
    // A member holding an empty string counts as unset; 0 or false does not.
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
            // ASCII lower-case letters are shifted to upper case; every other byte that is not an
            // ASCII digit or capital, non-ASCII bytes included, becomes "_": "vsync.mode" gives
            // QUARTZMEADOW_VSYNC_MODE.
            name += static_cast<char>(character - 'a' + 'A');
        } else {
            name += isDigit || isUpper ? character : '_';
        }
    }
    return name;
}

// Replacing the whole state clears loaded, so the next members() call reads the file again.
void Settings::reload() { fileSettings() = FileSettings{}; }

}  // namespace platform
