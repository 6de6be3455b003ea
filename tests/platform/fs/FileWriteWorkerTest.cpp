/*
 * Tests a worker that writes byte buffers to files and reports each result through a callback
 * taking a failure string, which is empty on success. The fixture's record() builds callbacks that
 * append "label:failure" to outcomes, so each test checks both the order and the text of the
 * results. The first test runs the main loop until every outcome arrives, and checks that none
 * arrives while write() is running. The second relies on finish() to hand back all outcomes before
 * it returns, then checks that a later main-loop turn delivers nothing again.
 */
#include "platform/fs/FileWriteWorker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/app/MainLoop.h"
#include "support/MainLoopWaits.h"
#include "support/TemporaryStorage.h"
#include "support/FolderContents.h"

namespace {

namespace fs = std::filesystem;
using testsupport::contentOf;
using platform::File;
using platform::FileWriteWorker;

using testsupport::bytesOf;

struct FileWriteWorkerTest : ::testing::Test {
    testsupport::TemporaryStorage storage;
    // The assertions read files through this std::filesystem path, while the writes go through
    // storageFolder, so both must name the same directory under the temporary storage.
    fs::path folder = storage.storageDirectory();
    File storageFolder = File::applicationStorageDirectory();
    std::vector<std::string> outcomes;

    FileWriteWorker::Done record(const std::string& what) {
        // The lambda copies what and captures this, because it runs after record() has returned;
        // the fixture outlives the worker, which is a local in each test body.
        return [this, what](const std::string& failure) { outcomes.push_back(what + ":" + failure); };
    }
};

TEST_F(FileWriteWorkerTest, WritesLandInOrderAndTheirOutcomesComeOnALaterTurn) {
    FileWriteWorker worker;
    // All twenty writes to "record" are queued before any of them can land, so the final content
    // shows which request the worker honoured last.
    for (int version = 1; version <= 20; ++version) {
        worker.write(storageFolder.resolvePath("record"), bytesOf("version " + std::to_string(version)),
                     record("record " + std::to_string(version)));
    }
    worker.write(storageFolder.resolvePath("other"), bytesOf("other"), record("other"));
    EXPECT_TRUE(outcomes.empty()) << "never inside write()";
    // ASSERT stops the test here if runUntil reports that the 21 outcomes did not all arrive.
    ASSERT_TRUE(testsupport::runUntil([&] { return outcomes.size() == 21; }));
    EXPECT_EQ(contentOf(folder / "record"), "version 20") << "the last bytes asked for win";
    EXPECT_EQ(contentOf(folder / "other"), "other");
    // The text after the colon is the failure reason, so an empty tail means that write succeeded.
    for (const std::string& outcome : outcomes) EXPECT_TRUE(outcome.ends_with(":")) << outcome;
}

TEST_F(FileWriteWorkerTest, AFailedWriteHandsBackItsReasonAndFinishWaitsForEverything) {
    // A directory standing at the target path makes the first write fail, while the second write
    // to "fine" must still succeed.
    fs::create_directories(folder / "a folder");
    FileWriteWorker worker;
    worker.write(storageFolder.resolvePath("a folder"), bytesOf("x"), record("folder"));
    worker.write(storageFolder.resolvePath("fine"), bytesOf("y"), record("fine"));
    worker.finish();
    ASSERT_EQ(outcomes.size(), 2u);
    // The failure text carries the error ID and the failing path, and outcomes arrive in the same
    // order as their writes.
    EXPECT_NE(outcomes[0].find("folder:Error #2038"), std::string::npos) << outcomes[0];
    EXPECT_NE(outcomes[0].find("a folder"), std::string::npos) << outcomes[0];
    EXPECT_EQ(outcomes[1], "fine:");
    EXPECT_EQ(contentOf(folder / "fine"), "y");
    // Running pending main-loop work after finish() must not deliver a second copy of any outcome.
    platform::MainLoop::runPending();
    EXPECT_EQ(outcomes.size(), 2u) << "each outcome is handed back once";
}

}  // namespace
