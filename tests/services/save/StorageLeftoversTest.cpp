/*
 * Checks that StorageLeftovers::remove deletes hidden temporary files left by interrupted writes,
 * both in the storage folder and in its shared-objects subfolder. Each name carries a writer's
 * process id. Called with false, it deletes only the files of a process that has ended and keeps
 * those of the running process. Called with true, it deletes them all.
 */
#include "services/save/StorageLeftovers.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/EndedProcess.h"
#include "support/FolderContents.h"
#include "support/TemporaryStorage.h"

namespace {

namespace fs = std::filesystem;

TEST(StorageLeftovers, WhatKilledWritesLeftInTheStorageAndSharedObjectFoldersGoes) {
    const testsupport::TemporaryStorage storage;
    const fs::path folder = storage.storageDirectory();
    const fs::path sharedObjects = folder / "shared-objects";
    fs::create_directories(sharedObjects);
    // The id of a process known to have ended, whose files count as left behind.
    const std::string ended = std::to_string(testsupport::endedProcessId());
    const std::string running = std::to_string(::getpid());
    for (const std::string name : {"GameVO", "leaderboard.json", "settings.json"}) {
        // A name is a dot, the file name, a dot, a process id, a dash, a counter and ".tmp".
        std::ofstream(folder / ("." + name + "." + ended + "-0.tmp")) << "part";
        std::ofstream(folder / ("." + name + "." + running + "-1.tmp")) << "part";
    }
    std::ofstream(sharedObjects / (".log.TrConsole." + ended + "-2.tmp")) << "part";
    std::ofstream(sharedObjects / (".log.TrConsole." + running + "-3.tmp")) << "part";

    // With false, the running process's own files survive.
    services::StorageLeftovers::remove(false);
    EXPECT_EQ(testsupport::namesIn(folder),
              (std::vector<std::string>{".GameVO." + running + "-1.tmp", ".leaderboard.json." + running + "-1.tmp",
                                        ".settings.json." + running + "-1.tmp", "shared-objects"}))
        << "unlocked, those of writers that ended";
    EXPECT_EQ(testsupport::namesIn(sharedObjects), std::vector<std::string>{".log.TrConsole." + running + "-3.tmp"});

    services::StorageLeftovers::remove(true);
    // shared-objects is a folder and not a leftover, so it stays.
    EXPECT_EQ(testsupport::namesIn(folder), std::vector<std::string>{"shared-objects"}) << "locked, all of them";
    EXPECT_TRUE(testsupport::namesIn(sharedObjects).empty());
}

}  // namespace
