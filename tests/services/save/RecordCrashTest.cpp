#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/Amf3Reader.h"
#include "platform/fs/File.h"
#include "services/save/SaveManager.h"
#include "services/save/WolpVO.h"
#include "support/TemporaryStorage.h"

namespace crashtest {

// Large enough that writing a record takes a while, small enough for a record file.
constexpr std::size_t TEXT_SIZE = 16 * 1024;

// A record whose every save carries a new count twice over and a long text made from it, so that
// a file holding parts of two saves shows.
class CountedVO : public services::WolpVO {
public:
    explicit CountedVO(std::string name) : WolpVO(std::move(name), platform::Value::object()) {}

protected:
    void update() override {}
    void beforeSave() override {
        ++mCount;
        setParam("count", mCount);
        setParam("text", std::string(TEXT_SIZE, static_cast<char>('a' + mCount % 26)));
        setParam("again", mCount);
    }

private:
    int mCount = 0;
};

}  // namespace crashtest

namespace {

namespace fs = std::filesystem;
using crashtest::TEXT_SIZE;

const std::vector<std::string> RECORD_NAMES{"GameRecordVO", "GameServerVO", "GrownManagerVO", "GameVO"};

// Empty when the record file is whole, else what is wrong with it.
std::string problemWith(const fs::path& file, const std::string& name) {
    try {
        const platform::Value record = platform::Amf3Reader::decode(platform::File(file.string()).readBytes());
        const int count = record["count"].toInt();
        const std::string text(TEXT_SIZE, static_cast<char>('a' + count % 26));
        const bool consistent = record["again"].toInt() == count && record["__mark"] == platform::Value(name) &&
                                record["text"] == platform::Value(text);
        return consistent ? "" : "parts of different saves";
    } catch (const platform::Error& error) {
        return error.message();
    }
}

// Saves the four records of a fresh save manager over `dataHome` in a loop, reporting each
// finished round on `reportTo`: the production path, with the writing thread, in a process of its own.
[[noreturn]] void writeRecordsForever(const fs::path& dataHome, int reportTo) {
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    services::SaveManager::reset();
    services::SaveManager& manager = services::SaveManager::getInstance();
    for (const std::string& name : RECORD_NAMES) {
        manager.addWolpVO(services::WolpVO::make<crashtest::CountedVO>(name), name);
    }
    for (;;) {
        manager.save();
        manager.finishWrites();
        if (::write(reportTo, "r", 1) != 1) std::_Exit(1);
    }
}

// One writer process after another, each in a data home of its own.
struct Lane {
    fs::path dataHome;
    int reports[2] = {-1, -1};
    pid_t writer = 0;
    std::chrono::steady_clock::time_point started;
    std::chrono::microseconds firstRound{0};
    bool wrote = false;
    bool killedBySignal = false;
};

void start(Lane& lane) {
    lane.started = std::chrono::steady_clock::now();
    lane.writer = ::fork();
    if (lane.writer == 0) writeRecordsForever(lane.dataHome, lane.reports[1]);
}

// Waits up to ten seconds for the writer's first round.
void awaitFirstRound(Lane& lane) {
    pollfd ready{lane.reports[0], POLLIN, 0};
    char round = 0;
    lane.wrote = lane.writer > 0 && ::poll(&ready, 1, 10000) == 1 && ::read(lane.reports[0], &round, 1) == 1;
    lane.firstRound =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - lane.started);
}

void reap(Lane& lane) {
    int status = 0;
    lane.killedBySignal = ::waitpid(lane.writer, &status, 0) == lane.writer && WIFSIGNALED(status) &&
                          WTERMSIG(status) == SIGKILL;
    char rounds[256];
    while (::read(lane.reports[0], rounds, sizeof rounds) > 0) {
    }
}

// Record files in memory when the system offers it: a kill does not lose what the page cache holds,
// so the moments that matter are those of the writing, not of the disk.
fs::path fastFolder() {
    const fs::path memory = "/dev/shm";
    std::error_code error;
    return fs::is_directory(memory, error) ? memory : fs::temp_directory_path();
}

// Writers run in four lanes at once, since making and ending a process is slow on a busy machine.
// After its first round of writes, each is killed at a random moment of the rounds that follow.
TEST(RecordCrashTest, RecordFilesStayWholeWhenTheWriterIsKilledAtAnyMoment) {
    constexpr int LANES = 4;
#if defined(__SANITIZE_ADDRESS__)
    // A process under the address sanitizer costs about a tenth of a second of processor time, so
    // the sanitized build kills a quarter of the writers the plain build kills.
    constexpr int KILLS = 48;
#else
    constexpr int KILLS = 200;
#endif
    testsupport::TemporaryStorage storage(fastFolder());
    std::vector<Lane> lanes(LANES);
    for (int index = 0; index < LANES; ++index) {
        lanes[index].dataHome = storage.dataHome() / ("lane" + std::to_string(index));
        ASSERT_EQ(::pipe(lanes[index].reports), 0);
        ASSERT_EQ(::fcntl(lanes[index].reports[0], F_SETFL, O_NONBLOCK), 0);
    }
    std::mt19937 random(20240229);
    for (int batch = 0; batch < KILLS / LANES; ++batch) {
        for (Lane& lane : lanes) start(lane);
        for (Lane& lane : lanes) awaitFirstRound(lane);
        std::vector<std::pair<std::chrono::microseconds, Lane*>> kills;
        for (Lane& lane : lanes) {
            const auto span =
                std::clamp(lane.firstRound, std::chrono::microseconds(200), std::chrono::microseconds(10000));
            kills.emplace_back(std::uniform_int_distribution<std::int64_t>(0, span.count())(random), &lane);
        }
        std::sort(kills.begin(), kills.end());
        const auto killsStart = std::chrono::steady_clock::now();
        for (const auto& [after, lane] : kills) {
            std::this_thread::sleep_until(killsStart + after);
            if (lane->writer > 0) ::kill(lane->writer, SIGKILL);
        }
        for (Lane& lane : lanes) {
            if (lane.writer > 0) reap(lane);
        }
        for (const Lane& lane : lanes) {
            ASSERT_TRUE(lane.wrote) << "a writer finished no round in batch " << batch;
            ASSERT_TRUE(lane.killedBySignal) << "a writer ended on its own in batch " << batch;
            const fs::path folder = lane.dataHome / "com.vorn.quartzmeadow";
            for (const std::string& name : RECORD_NAMES) {
                ASSERT_EQ(problemWith(folder / name, name), "") << folder / name << ", batch " << batch;
            }
        }
    }
    for (Lane& lane : lanes) {
        ::close(lane.reports[0]);
        ::close(lane.reports[1]);
    }
}

}  // namespace
