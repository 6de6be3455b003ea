/*
 * Tests how LeaderboardStore reads and adds scores in a fresh temporary storage folder, with a
 * TraceCapture recording its traces. Content it cannot read must give an empty list and a
 * "[Leaderboard]" trace. Adding to such a file starts a new list, and the old content is kept
 * beside it as leaderboard.json.corrupt.
 */
#include "platform/ext/LeaderboardStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FolderContents.h"
#include "support/TemporaryStorage.h"
#include "support/TraceCapture.h"

namespace {

using platform::LeaderboardStore;

// Readable lists come back highest first and cut to ten; entries that are not integers in range
// ("x", 2.5, null, 1e300) are dropped without a trace.
TEST(LeaderboardStoreTest, AnUnreadableFileReadsAsNoScoresWithATraceAndOddEntriesAreLeftOut) {
    const struct {
        const char* name;
        std::string content;
        std::vector<int> scores;
        bool traced;
    } cases[] = {
        {"scores", R"({"scores":[5,40,12]})", {40, 12, 5}, false},
        {"odd entries", R"({"scores":[5,"x",2.5,null,7,1e300,-3]})", {7, 5, -3}, false},
        {"more than ten", R"({"scores":[1,2,3,4,5,6,7,8,9,10,11,12]})", {12, 11, 10, 9, 8, 7, 6, 5, 4, 3}, false},
        {"not JSON", "{\"scores\":[1,", {}, true},
        {"a list alone", "[1,2]", {}, true},
        {"no list", R"({"scores":"1,2"})", {}, true},
        {"too large", R"({"scores":[1],"pad":")" + std::string(LeaderboardStore::MAX_FILE_SIZE, 'x') + "\"}", {}, true},
    };
    for (const auto& entry : cases) {
        // Each case gets its own storage, so no case sees an earlier case's file.
        const testsupport::TemporaryStorage storage;
        storage.writeFile(std::string(LeaderboardStore::FILE_NAME), entry.content);
        // Created after the file is written, so it captures only what read() traces.
        const testsupport::TraceCapture trace;
        EXPECT_EQ(LeaderboardStore::read(), entry.scores) << entry.name;
        EXPECT_EQ(trace.contains("[Leaderboard]"), entry.traced) << entry.name;
    }
}

TEST(LeaderboardStoreTest, AddingToACorruptFileStartsAFreshList) {
    const testsupport::TemporaryStorage storage;
    storage.writeFile(std::string(LeaderboardStore::FILE_NAME), "garbage");
    const testsupport::TraceCapture trace;
    LeaderboardStore::add(33);
    EXPECT_EQ(LeaderboardStore::read(), std::vector<int>{33});
}

TEST(LeaderboardStoreTest, ACorruptFileIsSetAsideNotOverwritten) {
    const testsupport::TemporaryStorage storage;
    const std::string truncated = R"({"scores":[50,40,30)";
    storage.writeFile(std::string(LeaderboardStore::FILE_NAME), truncated);
    const testsupport::TraceCapture trace;
    LeaderboardStore::add(1);
    EXPECT_EQ(testsupport::contentOf(storage.storageDirectory() / "leaderboard.json.corrupt"), truncated);
    EXPECT_TRUE(trace.contains("set aside as leaderboard.json.corrupt")) << ::testing::PrintToString(trace.lines());
    EXPECT_EQ(LeaderboardStore::read(), std::vector<int>{1});
}

}  // namespace
