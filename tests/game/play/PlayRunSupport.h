#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/headless/HeadlessRun.h"
#include "support/AssetPack.h"

namespace playtest {

// A headless run of the shipped asset pack with the given options (the pack's directory filled
// in).
inline std::unique_ptr<game::HeadlessRun> makeRun(game::HeadlessRun::Options options = {}) {
    options.assetDirectory = testsupport::assetPackDirectory();
    return std::make_unique<game::HeadlessRun>(std::move(options));
}

// The probe lines of a run that contain `word`.
inline std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& word) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find(" " + word) != std::string::npos) found.push_back(line);
    }
    return found;
}

// The frame number of a probe line "frame <n> ...".
inline int frameOf(const std::string& line) { return std::stoi(line.substr(6)); }

}  // namespace playtest

namespace playtest {

// A suite sharing one headless run that waits in its idle mode: the shipped assets loaded, the
// value objects, services and random streams set up, for tests of the play pieces themselves.
class LoadedGame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game::HeadlessRun::Options options;
        options.startPlaying = false;
        run = makeRun(options);
    }
    static void TearDownTestSuite() { run.reset(); }

    static inline std::unique_ptr<game::HeadlessRun> run;
};

}  // namespace playtest
