#include "game/headless/HeadlessScript.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/fs/File.h"
#include "platform/util/Error.h"

namespace game {

namespace {

struct KindName {
    std::string_view name;
    HeadlessScript::Kind kind;
};

constexpr KindName KIND_NAMES[] = {
    {"press", HeadlessScript::Kind::Press},     {"release", HeadlessScript::Kind::Release},
    {"tap", HeadlessScript::Kind::Tap},         {"screenshot", HeadlessScript::Kind::Screenshot},
    {"stop", HeadlessScript::Kind::Stop},
};

bool needsArgument(HeadlessScript::Kind kind) { return kind != HeadlessScript::Kind::Stop; }

bool isArrowAction(HeadlessScript::Kind kind) {
    return kind == HeadlessScript::Kind::Press || kind == HeadlessScript::Kind::Release;
}

// What is wrong with a line; parse() adds where the line is and what it says.
void check(bool valid, const std::string& problem) {
    if (!valid) throw platform::ArgumentError(problem);
}

int parseFrame(const std::string& text) {
    std::int64_t frame = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), frame);
    const bool digitsOnly = !text.empty() && end == text.data() + text.size();
    const bool tooLarge = error == std::errc::result_out_of_range || frame > HeadlessScript::FRAME_LIMIT;
    check(digitsOnly && text.front() != '-' && (tooLarge || (error == std::errc() && frame >= 1)),
          "a frame number of 1 or more is needed");
    check(!tooLarge, "the frame number is above the frame limit " + std::to_string(HeadlessScript::FRAME_LIMIT));
    return static_cast<int>(frame);
}

HeadlessScript::Action parseLine(const std::string& line) {
    std::istringstream words(line);
    std::string frameText;
    std::string kindText;
    std::string argument;
    words >> frameText >> kindText;
    const int frame = parseFrame(frameText);
    const auto known = std::find_if(std::begin(KIND_NAMES), std::end(KIND_NAMES),
                                    [&kindText](const KindName& entry) { return entry.name == kindText; });
    check(known != std::end(KIND_NAMES), "unknown action");
    if (needsArgument(known->kind)) words >> argument;
    check(!needsArgument(known->kind) || !argument.empty(), "missing argument");
    check(!isArrowAction(known->kind) || argument == "up" || argument == "down", "the arrow is up or down");
    std::string extra;
    check(!(words >> extra), "words after the last argument");
    return {frame, known->kind, argument};
}

std::string located(const std::string& source, int line, const std::string& problem) {
    return HeadlessScript::escaped(source) + ":" + std::to_string(line) + ": " + problem;
}

// What is wrong with the file at `path` as a script, told without opening it (a pipe would wait for
// a writer, a device would never end); empty when nothing is.
std::string problemBeforeReading(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) return "is a folder";
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return "is not a regular file";
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > HeadlessScript::MAX_FILE_BYTES) {
        return "is larger than " + std::to_string(HeadlessScript::MAX_FILE_BYTES >> 20) + " MiB";
    }
    return {};
}

// The bytes of the regular file at `path`, refused past MAX_FILE_BYTES (should it grow meanwhile);
// nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> scriptBytes(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return std::nullopt;
    try {
        return platform::File(absolute.string()).readBytes(HeadlessScript::MAX_FILE_BYTES);
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

bool stops(const HeadlessScript& script) {
    return std::any_of(script.actions().begin(), script.actions().end(),
                       [](const HeadlessScript::Action& action) { return action.kind == HeadlessScript::Kind::Stop; });
}

}  // namespace

HeadlessScript::HeadlessScript(std::vector<Action> actions, std::string source)
    : mActions(std::move(actions)), mSource(std::move(source)) {
    std::stable_sort(mActions.begin(), mActions.end(),
                     [](const Action& a, const Action& b) { return a.frame < b.frame; });
}

HeadlessScript HeadlessScript::parse(std::string_view text, const std::string& source) {
    std::vector<Action> actions;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        try {
            actions.push_back(parseLine(line));
            actions.back().line = number;
        } catch (const platform::ArgumentError& error) {
            throw platform::ArgumentError(located(source, number, error.message() + ": " + quoted(line)));
        }
    }
    return HeadlessScript(std::move(actions), source);
}

HeadlessScript HeadlessScript::read(const std::string& path) {
    const std::string named = "the script " + escaped(path);
    if (const std::string problem = problemBeforeReading(path); !problem.empty()) {
        throw platform::ArgumentError(named + " " + problem);
    }
    const std::optional<std::vector<std::uint8_t>> bytes = scriptBytes(path);
    if (!bytes) throw platform::ArgumentError("cannot read " + named);
    HeadlessScript script = parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path);
    if (!stops(script)) throw platform::ArgumentError(named + " has no stop line, so its run could never end");
    return script;
}

std::string HeadlessScript::errorAt(const Action& action, const std::string& problem) const {
    return located(mSource, action.line, problem);
}

std::string HeadlessScript::quoted(std::string_view text) {
    std::size_t characters = 0;
    std::size_t end = 0;
    for (; end < text.size(); ++end) {
        const bool startsCharacter = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == QUOTED_LINE_LENGTH) break;
    }
    return "\"" + escaped(text.substr(0, end)) + (end < text.size() ? "\"..." : "\"");
}

std::string HeadlessScript::escaped(std::string_view text) {
    std::string shown;
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        } else {
            shown += character;
        }
    }
    return shown;
}

HeadlessScript& HeadlessScript::add(int frame, Kind kind, std::string argument) {
    const auto position = std::upper_bound(mActions.begin(), mActions.end(), frame,
                                           [](int value, const Action& action) { return value < action.frame; });
    mActions.insert(position, Action{frame, kind, std::move(argument)});
    return *this;
}

}  // namespace game
