/*
 * Loads and saves the top scores as a JSON document in the application storage directory. read
 * parses and filters the file. add reads the current list, merges one score and rewrites the whole
 * list. keepBest orders and trims the list in both paths.
 */
#include "platform/ext/LeaderboardStore.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/app/Trace.h"
#include "platform/fs/File.h"
#include "platform/util/Error.h"
#include "platform/util/Json.h"
#include "platform/util/Value.h"

namespace platform {

namespace {

constexpr std::string_view TRACE_PREFIX = "[Leaderboard] ";

File scoreFile() { return File::applicationStorageDirectory().resolvePath(LeaderboardStore::FILE_NAME); }

void keepBest(std::vector<int>& scores) {
    // Descending order, then truncation to CAPACITY: with 11 scores the lowest one is dropped.
    std::sort(scores.begin(), scores.end(), std::greater<>());
    if (scores.size() > LeaderboardStore::CAPACITY) scores.resize(LeaderboardStore::CAPACITY);
}

bool isWholeInt(const Value& entry) {
    if (entry.isInt()) return true;
    if (!entry.isNumber()) return false;
    const double number = entry.toNumber();
    // Accepts numbers such as 3.0 as well as ints; 3.5, NaN, infinities and values outside int,
    // such as 3e10, are rejected.
    return std::isfinite(number) && std::trunc(number) == number &&
           number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
}

std::vector<int> scoresOf(const Value& document) {
    const Value& list = document["scores"];
    if (!list.isArray()) throw Error("it holds no list of scores");
    std::vector<int> scores;
    for (const Value& entry : list.asArray()) {
        // Entries that fail the check are skipped without failing the read.
        if (isWholeInt(entry)) scores.push_back(static_cast<int>(entry.toNumber()));
    }
    return scores;
}

}  // namespace

std::vector<int> LeaderboardStore::read() {
    const File file = scoreFile();
    // A missing file is simply no scores, with no trace and nothing set aside.
    if (!file.exists()) return {};
    try {
        const std::vector<std::uint8_t> bytes = file.readBytes(MAX_FILE_SIZE);
        std::vector<int> scores =
            scoresOf(Json::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        keepBest(scores);
        return scores;
    } catch (const Error& error) {
        // The file is set aside, and the text setAside returns ends the trace line.
        trace(std::string(TRACE_PREFIX) + file.nativePath() + " cannot be read, so no scores are known: " +
              error.message() + "; " + file.setAside());
    }
    return {};
}

void LeaderboardStore::add(int score) {
    std::vector<int> scores = read();
    scores.push_back(score);
    // The file is rewritten even when the new score falls below the tenth and is dropped here.
    keepBest(scores);
    ValueArray list(scores.begin(), scores.end());
    ValueObject document;
    document.set("scores", Value(std::move(list)));
    const std::string text = Json::stringify(Value(std::move(document)));
    try {
        scoreFile().writeBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    } catch (const Error& error) {
        trace(std::string(TRACE_PREFIX) + "the score " + std::to_string(score) + " was not kept: " + error.message());
    }
}

}  // namespace platform
