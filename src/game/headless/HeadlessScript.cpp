/*
 * Turns script text into frame-stamped actions, one per line. Each line goes through parseLine,
 * which reads a frame with parseFrame, looks up the kind in KIND_NAMES and checks the argument.
 * Each check throws a bare ArgumentError, which parse catches and rethrows with the source, line
 * number and quoted line attached. read loads the file with a size cap, turns reader problems into
 * messages and insists on a stop line. The constructor stable-sorts by frame and add inserts after
 * equal frames, so actions sharing a frame keep the order they were given.
 */
#include "game/headless/HeadlessScript.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <system_error>

#include "platform/fs/RegularFileReader.h"
#include "platform/stage/Keyboard.h"
#include "platform/util/Error.h"
#include "platform/util/PrintableText.h"

namespace game {

namespace {

struct KindName {
    std::string_view name;
    HeadlessScript::Kind kind;
};

// Looked up by exact, case-sensitive match, so "Press" is an unknown action.
constexpr KindName KIND_NAMES[] = {
    {"press", HeadlessScript::Kind::Press},     {"release", HeadlessScript::Kind::Release},
    {"tap", HeadlessScript::Kind::Tap},         {"keydown", HeadlessScript::Kind::KeyDown},
    {"keyup", HeadlessScript::Kind::KeyUp},     {"screenshot", HeadlessScript::Kind::Screenshot},
    {"stop", HeadlessScript::Kind::Stop},
};

struct KeyName {
    std::string_view name;
    std::uint32_t keyCode;
    // The character the key types, 0 for none.
    std::uint32_t charCode;
};

// The arrow keys type no character, so their charCode is 0.
constexpr KeyName KEY_NAMES[] = {
    {"up", platform::Keyboard::UP, 0},          {"down", platform::Keyboard::DOWN, 0},
    {"w", platform::Keyboard::W, 'w'},          {"s", platform::Keyboard::S, 's'},
    {"enter", platform::Keyboard::ENTER, '\r'}, {"space", platform::Keyboard::SPACE, ' '},
    {"escape", platform::Keyboard::ESCAPE, 27}, {"p", platform::Keyboard::P, 'p'},
    {"l", platform::Keyboard::L, 'l'},
};

// Only stop takes no argument, so "5 stop now" fails on the words-after check.
bool needsArgument(HeadlessScript::Kind kind) { return kind != HeadlessScript::Kind::Stop; }

bool isArrowAction(HeadlessScript::Kind kind) {
    return kind == HeadlessScript::Kind::Press || kind == HeadlessScript::Kind::Release;
}

bool isKeyAction(HeadlessScript::Kind kind) {
    return kind == HeadlessScript::Kind::KeyDown || kind == HeadlessScript::Kind::KeyUp;
}

// What is wrong with a line; parse() adds where the line is and what it says.
void check(bool valid, const std::string& problem) {
    if (!valid) throw platform::ArgumentError(problem);
}

// For example, "abc" and "+5" parse no digits and "-5" starts with '-', so all three fail the
// first check, as does "0". "100001", or a number too big for int64, passes the first check only
// to fail the second with the limit message.
int parseFrame(const std::string& text) {
    std::int64_t frame = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), frame);
    // The short-circuit keeps text.front() from being read on empty text.
    const bool digitsOnly = !text.empty() && end == text.data() + text.size();
    const bool tooLarge = error == std::errc::result_out_of_range || frame > HeadlessScript::FRAME_LIMIT;
    check(digitsOnly && text.front() != '-' && (tooLarge || (error == std::errc() && frame >= 1)),
          "a frame number of 1 or more is needed");
    check(!tooLarge, "the frame number is above the frame limit " + std::to_string(HeadlessScript::FRAME_LIMIT));
    return static_cast<int>(frame);
}

// Words are split on any whitespace, so tabs separate them too. The checks run in order: frame,
// kind, presence of an argument, its value, then extra words.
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
    check(!isKeyAction(known->kind) || HeadlessScript::keyNamed(argument),
          "the key is up, down, w, s, enter, space, escape, p or l");
    std::string extra;
    // Any word left over after the argument, or after the kind for a stop, is an error.
    check(!(words >> extra), "words after the last argument");
    return {frame, known->kind, argument};
}

std::string located(const std::string& source, int line, const std::string& problem) {
    return platform::PrintableText::escaped(source) + ":" + std::to_string(line) + ": " + problem;
}

// The error about the script file `named` ("the script <path>") that could not be read.
std::string readingError(platform::RegularFileReader::Problem problem, const std::string& named) {
    using Problem = platform::RegularFileReader::Problem;
    switch (problem) {
    case Problem::Folder: return named + " is a folder";
    case Problem::NotRegularFile: return named + " is not a regular file";
    case Problem::TooLarge:
        // MAX_FILE_BYTES >> 20 turns 1 << 20 bytes into 1 MiB.
        return named + " is larger than " + std::to_string(HeadlessScript::MAX_FILE_BYTES >> 20) + " MiB";
    default: return "cannot read " + named;
    }
}

bool stops(const HeadlessScript& script) {
    return std::any_of(script.actions().begin(), script.actions().end(),
                       [](const HeadlessScript::Action& action) { return action.kind == HeadlessScript::Kind::Stop; });
}

}  // namespace

HeadlessScript::HeadlessScript(std::vector<Action> actions, std::string source)
    : mActions(std::move(actions)), mSource(std::move(source)) {
    // The sort is stable, so actions with equal frames stay in the order they were given.
    std::stable_sort(mActions.begin(), mActions.end(),
                     [](const Action& a, const Action& b) { return a.frame < b.frame; });
}

HeadlessScript HeadlessScript::parse(std::string_view text, const std::string& source) {
    std::vector<Action> actions;
    std::istringstream lines{std::string(text)};
    std::string line;
    // Line numbers count every line, blank lines and comments included, so messages point at the
    // file's real lines.
    for (int number = 1; std::getline(lines, line); ++number) {
        // Because "\r" is in the skip set, a CRLF blank line is skipped as well.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        try {
            actions.push_back(parseLine(line));
            // The line is set after parsing, since parseLine knows nothing of line numbers.
            actions.back().line = number;
        } catch (const platform::ArgumentError& error) {
            const std::string quotedLine = platform::PrintableText::quoted(line);
            throw platform::ArgumentError(located(source, number, error.message() + ": " + quotedLine));
        }
    }
    return HeadlessScript(std::move(actions), source);
}

// The file is opened once, and reader problems are reported before any parsing happens.
HeadlessScript HeadlessScript::read(const std::string& path) {
    const std::string named = "the script " + platform::PrintableText::escaped(path);
    const platform::RegularFileReader::Content content = platform::RegularFileReader::read(path, MAX_FILE_BYTES);
    if (content.problem != platform::RegularFileReader::Problem::None) {
        throw platform::ArgumentError(readingError(content.problem, named));
    }
    const std::string_view text(reinterpret_cast<const char*>(content.bytes.data()), content.bytes.size());
    HeadlessScript script = parse(text, path);
    // The stop check comes after parsing, so syntax errors are reported first.
    if (!stops(script)) throw platform::ArgumentError(named + " has no stop line, so its run could never end");
    return script;
}

std::string HeadlessScript::errorAt(const Action& action, const std::string& problem) const {
    return located(mSource, action.line, problem);
}

std::optional<platform::NativeKeyboardEvent::Key> HeadlessScript::keyNamed(std::string_view name) {
    const auto known = std::find_if(std::begin(KEY_NAMES), std::end(KEY_NAMES),
                                    [name](const KeyName& entry) { return entry.name == name; });
    if (known == std::end(KEY_NAMES)) return std::nullopt;
    platform::NativeKeyboardEvent::Key key;
    key.keyCode = known->keyCode;
    key.charCode = known->charCode;
    return key;
}

// upper_bound finds the first action with a larger frame, so the new action lands after every
// action on the same frame. add checks neither the frame nor the argument, and leaves line at 0.
HeadlessScript& HeadlessScript::add(int frame, Kind kind, std::string argument) {
    const auto position = std::upper_bound(mActions.begin(), mActions.end(), frame,
                                           [](int value, const Action& action) { return value < action.frame; });
    mActions.insert(position, Action{frame, kind, std::move(argument)});
    return *this;
}

}  // namespace game
