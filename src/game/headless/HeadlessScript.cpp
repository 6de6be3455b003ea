#include "game/headless/HeadlessScript.h"

#include <algorithm>
#include <charconv>
#include <sstream>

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

void check(bool valid, const std::string& line, std::string_view problem) {
    if (!valid) throw platform::ArgumentError("[HeadlessScript] " + std::string(problem) + " in line: " + line);
}

HeadlessScript::Action parseLine(const std::string& line) {
    std::istringstream words(line);
    std::string frameText;
    std::string kindText;
    std::string argument;
    words >> frameText >> kindText >> argument;
    int frame = 0;
    const auto [end, error] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
    check(error == std::errc() && end == frameText.data() + frameText.size() && frame >= 1, line,
          "a frame of 1 or more is needed");
    const auto known = std::find_if(std::begin(KIND_NAMES), std::end(KIND_NAMES),
                                    [&kindText](const KindName& entry) { return entry.name == kindText; });
    check(known != std::end(KIND_NAMES), line, "unknown action");
    check(!needsArgument(known->kind) || !argument.empty(), line, "missing argument");
    check(!isArrowAction(known->kind) || argument == "up" || argument == "down", line, "the arrow is up or down");
    return {frame, known->kind, argument};
}

}  // namespace

HeadlessScript::HeadlessScript(std::vector<Action> actions) : mActions(std::move(actions)) {
    std::stable_sort(mActions.begin(), mActions.end(),
                     [](const Action& a, const Action& b) { return a.frame < b.frame; });
}

HeadlessScript HeadlessScript::parse(std::string_view text) {
    std::vector<Action> actions;
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        actions.push_back(parseLine(line));
    }
    return HeadlessScript(std::move(actions));
}

HeadlessScript& HeadlessScript::add(int frame, Kind kind, std::string argument) {
    const auto position = std::upper_bound(mActions.begin(), mActions.end(), frame,
                                           [](int value, const Action& action) { return value < action.frame; });
    mActions.insert(position, Action{frame, kind, std::move(argument)});
    return *this;
}

}  // namespace game
