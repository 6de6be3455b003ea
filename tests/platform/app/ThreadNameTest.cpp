/*
 * Checks that the threads the platform starts carry names of their own, read back from
 * /proc/self/task, and that a name longer than the kernel keeps is cut. The first test makes each
 * kind of platform thread do work once (a worker job, a file write, a URL load from a local
 * server) before it reads the names, so that each kind has had cause to start.
 */
#include "platform/app/ThreadName.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/MainLoop.h"
#include "platform/app/WorkerThreads.h"
#include "platform/fs/File.h"
#include "platform/fs/FileWriteWorker.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLRequest.h"
#include "support/FolderContents.h"
#include "support/LocalHttpServer.h"
#include "support/MainLoopWaits.h"
#include "support/TemporaryStorage.h"

namespace {

// The names of this process's threads, as /proc shows them to top -H and a debugger.
std::vector<std::string> threadNames() {
    // Each entry under /proc/self/task is one thread. A comm file that cannot be read still adds
    // an empty name, because emplace_back makes the string before getline fills it.
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::getline(comm, names.emplace_back());
    }
    return names;
}

TEST(ThreadName, EachThreadThePlatformStartsHasANameOfItsOwn) {
    const testsupport::TemporaryStorage storage;
    // The job returns an empty main-loop task. Waiting for the jobs lets the worker threads run
    // before their names are read.
    platform::WorkerThreads::submit([]() -> platform::MainLoop::Task { return [] {}; });
    platform::WorkerThreads::waitForJobs();
    platform::FileWriteWorker writer;
    bool written = false;
    writer.write(platform::File::applicationStorageDirectory().resolvePath("named"), testsupport::bytesOf("x"),
                 [&](const std::string&) { written = true; });
    testsupport::LocalHttpServer server;
    server.reply("/named", testsupport::HttpReply{200, {}, "named", 0});
    platform::URLLoader loader;
    bool loaded = false;
    loader.addEventListener(platform::URLLoader::COMPLETE, platform::URLLoader::NativeListener::of([&] {
                                loaded = true;
                            }));
    loader.load(platform::URLRequest(server.url("/named")));
    // The write's callback and the loader's COMPLETE listener both arrive through the main loop,
    // so the loop is pumped until both have come, for up to two minutes. ASSERT stops the test
    // rather than reading the names of threads that have not worked yet.
    ASSERT_TRUE(testsupport::runUntil([&] { return written && loaded; }, std::chrono::minutes(2)));

    const std::vector<std::string> names = threadNames();
    const auto has = [&](const std::string& name) { return std::count(names.begin(), names.end(), name) > 0; };
    EXPECT_TRUE(has("qm-network")) << ::testing::PrintToString(names);
    EXPECT_TRUE(has("qm-file-writer")) << ::testing::PrintToString(names);
    // The decoder names count from 1 up to threadCount, one name for each worker thread.
    for (unsigned decoder = 1; decoder <= platform::WorkerThreads::threadCount(); ++decoder) {
        EXPECT_TRUE(has("qm-decoder-" + std::to_string(decoder))) << ::testing::PrintToString(names);
    }
}

TEST(ThreadName, ANameIsCutToWhatTheKernelKeeps) {
    std::string seen;
    std::thread named([&] {
        platform::ThreadName::set("qm-a-name-longer-than-the-kernel-keeps");
        // 32 bytes is more than the 16 that pthread_getname_np needs for a Linux thread name.
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        seen = name;
    });
    named.join();
    // Linux keeps 15 bytes of a thread name plus its terminating zero, so the 38-character name
    // keeps its first 15 characters.
    EXPECT_EQ(seen, "qm-a-name-longe");
}

}  // namespace
