#include "game/headless/HeadlessScript.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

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

// The line in quotes, cut after QUOTED_LINE_LENGTH characters (UTF-8 sequences kept whole), with
// control bytes escaped so that an error message cannot drive the terminal.
std::string quotedLine(std::string_view line) {
    std::string text = "\"";
    std::size_t characters = 0;
    std::size_t index = 0;
    for (; index < line.size(); ++index) {
        const auto byte = static_cast<unsigned char>(line[index]);
        const bool startsCharacter = (byte & 0xC0) != 0x80;
        if (startsCharacter && characters++ == HeadlessScript::QUOTED_LINE_LENGTH) break;
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        } else {
            text += line[index];
        }
    }
    return text + (index < line.size() ? "\"..." : "\"");
}

}  // namespace

HeadlessScript::HeadlessScript(std::vector<Action> actions) : mActions(std::move(actions)) {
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
        } catch (const platform::ArgumentError& error) {
            throw platform::ArgumentError(source + ":" + std::to_string(number) + ": " + error.message() + ": " +
                                          quotedLine(line));
        }
    }
    return HeadlessScript(std::move(actions));
}

HeadlessScript HeadlessScript::read(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) throw platform::ArgumentError("the script " + path + " is a folder");
    std::ifstream file(path, std::ios::binary);
    const std::string text = file ? std::string(std::istreambuf_iterator<char>(file), {}) : std::string();
    if (!file || file.bad()) throw platform::ArgumentError("cannot read the script " + path);
    return parse(text, path);
}

HeadlessScript& HeadlessScript::add(int frame, Kind kind, std::string argument) {
    const auto position = std::upper_bound(mActions.begin(), mActions.end(), frame,
                                           [](int value, const Action& action) { return value < action.frame; });
    mActions.insert(position, Action{frame, kind, std::move(argument)});
    return *this;
}

}  // namespace game
