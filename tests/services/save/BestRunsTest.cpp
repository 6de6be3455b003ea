/*
 * Checks `BestRuns`, which holds up to ten runs ordered best first and marks the most recently
 * added run while it is still kept. Each example builds a record with `init` from a stored value,
 * adds finished runs in order, and compares `runs()` against the expected list. Stored records may
 * hold malformed entries, which are dropped. A saved object round-trips back through `init`, which
 * also becomes the instance returned by `getInstance`.
 */
#include "services/save/BestRuns.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/util/Value.h"

namespace services {

// Declared in `services` so that gtest finds it by argument-dependent lookup when it prints
// mismatched runs.
void PrintTo(const BestRuns::Run& run, std::ostream* out) {
    *out << "{" << run.score << " at " << run.date.getTime() << (run.latest ? " latest}" : "}");
}

}  // namespace services

namespace {

using platform::Value;
using services::BestRuns;

using BestRun = BestRuns::Run;

BestRun run(int score, double date, bool latest = false) { return BestRun{score, platform::Date(date), latest}; }

// Each finished run as (score, date), taken in in order.
using Finished = std::vector<std::pair<int, double>>;

struct Example {
    const char* behaviour;
    Value stored;
    Finished finished;
    std::vector<BestRun> kept;
};

// With twelve runs, the scores 3 and 1 drop out. The three 12s keep their order of dates 2, 4 and
// 12, and the last one is marked. An eleventh 10 ties the tenth run, is not kept, and no run is
// marked. In the damaged record, only the entry with score 3 and date 4.5e12 survives, and
// `latest: 4` picks it by its stored index. Adding 4 at 5e12 then sorts above it and takes the
// mark.
TEST(BestRuns, KeepsTheTenBestRunsBestFirstTiesInTheirOrderAndMarksTheLatestWhileKept) {
    const Finished twelve{{5, 1}, {12, 2}, {3, 3}, {12, 4}, {7, 5}, {1, 6},
                          {9, 7}, {20, 8}, {4, 9}, {6, 10}, {8, 11}, {12, 12}};
    const std::vector<BestRun> bestOfTwelve{run(20, 8),  run(12, 2), run(12, 4), run(12, 12, true), run(9, 7),
                                        run(8, 11), run(7, 5),  run(6, 10), run(5, 1),         run(4, 9)};
    Finished tenTens;
    for (int date = 1; date <= 10; ++date) tenTens.emplace_back(10, date);
    Finished tieWithTheLast = tenTens;
    tieWithTheLast.emplace_back(10, 11);
    std::vector<BestRun> tens;
    for (int date = 1; date <= 10; ++date) tens.push_back(run(10, date));
    const Value damaged = Value::object(
        {{"runs", Value::array({Value::object({{"score", "x"}, {"date", 1}}), 5, Value::object({{"score", 3}}), Value::object({{"score", 8}, {"date", 1e16}}),
                                Value::object({{"score", 3}, {"date", 4.5e12}})})},
         {"latest", 4}});
    const Example examples[] = {
        {"a first start keeps nothing", Value::null(), {}, {}},
        {"twelve runs: the best ten, a tie below the earlier runs", Value::null(), twelve, bestOfTwelve},
        {"a run that ties the tenth stays out and leaves no mark", Value::null(), tieWithTheLast, tens},
        {"stored entries that are no runs are left out, the latest found by its place", damaged, {},
         {run(3, 4.5e12, true)}},
        {"a run after a damaged record", damaged, {{4, 5e12}}, {run(4, 5e12, true), run(3, 4.5e12)}},
    };
    for (const Example& example : examples) {
        const auto best = BestRuns::init(example.stored);
        for (const auto& [score, date] : example.finished) best->add(score, platform::Date(date));
        EXPECT_EQ(best->runs(), example.kept) << example.behaviour;
        // Only checked after adds, when the stored `runs` array must match the kept list in
        // length.
        if (!example.finished.empty()) {
            EXPECT_EQ(best->getParam("runs").asArray().size(), example.kept.size())
                << example.behaviour << ": the record holds more than the runs kept";
        }
    }
}

// Three runs are saved and restored: the best-first order is 9, 5, 3, with 5 marked as the last
// one added.
TEST(BestRuns, WhatIsSavedComesBackWithTheLatestRunMarked) {
    const auto best = BestRuns::init(Value::null());
    for (const auto& [score, date] : Finished{{3, 1.7e12}, {9, 1.8e12}, {5, 1.9e12}}) {
        best->add(score, platform::Date(date));
    }
    const Value saved = best->getSaveObject();
    EXPECT_EQ(saved["__mark"], Value("BestRuns"));
    const auto restored = BestRuns::init(saved);
    EXPECT_EQ(BestRuns::getInstance(), restored);
    EXPECT_EQ(restored->runs(), (std::vector<BestRun>{run(9, 1.8e12), run(5, 1.9e12, true), run(3, 1.7e12)}));
}

}  // namespace
