/*
 * Keeps the score table in the stored data. runs reads the raw "runs" array, filters it and marks
 * the entry whose index equals "latest". add takes that list, ranks the new run into it, trims it
 * and writes it back through store, which rewrites both keys. runs keeps the stored order, so
 * store must always write the list best first.
 */
#include "services/save/BestRuns.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace services {

namespace {

constexpr const char* RUNS = "runs";
constexpr const char* LATEST = "latest";

std::shared_ptr<BestRuns>& instance() {
    static std::shared_ptr<BestRuns> vo;
    return vo;
}

// A score and a moment the calendar can show.
bool isRun(const platform::Value& entry) {
    // Entries whose date gives a NaN time are dropped, like non-numeric scores or dates.
    return entry.isObject() && entry["score"].isNumber() && entry["date"].isNumber() &&
           !std::isnan(platform::Date(entry["date"].toNumber()).getTime());
}

}  // namespace

std::shared_ptr<BestRuns> BestRuns::init(const platform::Value& data) {
    const platform::Value fresh = platform::Value::object({{RUNS, platform::Value::array()}, {LATEST, -1}});
    // A nullish value means no saved table, so the table starts with an empty list and latest -1.
    instance() = make<BestRuns>(data.isNullish() ? fresh : data);
    return instance();
}

const std::shared_ptr<BestRuns>& BestRuns::getInstance() noexcept { return instance(); }

BestRuns::BestRuns(platform::Value data) : WolpVO(std::string(NAME), std::move(data)) {}

std::vector<BestRuns::Run> BestRuns::runs() const {
    const platform::Value stored = getParam(RUNS);
    const platform::Value latest = getParam(LATEST);
    std::vector<Run> runs;
    if (!stored.isArray()) return runs;
    const platform::ValueArray& entries = stored.asArray();
    // Reading stops once CAPACITY valid runs are collected, and later stored entries are ignored;
    // skipped invalid entries do not count toward the limit.
    for (std::size_t index = 0; index < entries.size() && runs.size() < CAPACITY; ++index) {
        if (!isRun(entries[index])) continue;
        // latest is compared with the raw array index. Example: with entry 0 invalid and latest 2,
        // the third stored entry is marked, and it is read back as the second run.
        const bool isLatest = latest.isNumber() && latest.toNumber() == static_cast<double>(index);
        runs.push_back({entries[index]["score"].toInt(), platform::Date(entries[index]["date"].toNumber()), isLatest});
    }
    return runs;
}

void BestRuns::add(int score, const platform::Date& date) {
    std::vector<Run> kept = runs();
    for (Run& run : kept) run.latest = false;
    // The stable sort keeps runs with equal scores in their stored order.
    std::stable_sort(kept.begin(), kept.end(), [](const Run& a, const Run& b) { return a.score > b.score; });
    // The new run goes before the first run with a strictly lower score. With scores 90, 80, 80,
    // 70 and a new 80, it lands before 70, behind both earlier 80s.
    const auto place = std::find_if(kept.begin(), kept.end(), [score](const Run& run) { return run.score < score; });
    kept.insert(place, Run{score, date, true});
    // If the table was full and the new run fell to place 11, trimming drops it; no kept run is
    // then marked latest, so store writes latest -1.
    if (kept.size() > CAPACITY) kept.resize(CAPACITY);
    store(kept);
}

void BestRuns::store(const std::vector<Run>& runs) {
    platform::ValueArray entries;
    int latest = -1;
    for (const Run& run : runs) {
        // latest records the index in the array being written, so runs reads it back as the same
        // run.
        if (run.latest) latest = static_cast<int>(entries.size());
        entries.push_back(platform::Value::object({{"score", run.score}, {"date", run.date.getTime()}}));
    }
    setParam(RUNS, platform::Value(std::move(entries)));
    setParam(LATEST, latest);
}

}  // namespace services
