// The handlers of the termination signals in processes of their own: this test executable started
// again on one test, which installs them as the game's executable does.
#include "platform/app/TerminationSignals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ThreadStates.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace {

constexpr const char* WAIT_TEXT_OF_CHILD = "QM_TEST_TERMINATION_WAIT_TEXT";

// Set by the child just before it exits: SIGHUP is raised after exit() has destroyed every object.
volatile std::sig_atomic_t hangUpAfterTheObjects = 0;

// A destructor function of this executable, which exit() runs after the destructors of the objects
// with static storage that were made before main, the handlers' own among them.
[[gnu::destructor]] void hangUpAfterTheObjectsAreDestroyed() {
    if (hangUpAfterTheObjects) std::raise(SIGHUP);
}

// The child of the test below: the handlers installed, what the process waits for said, then the
// process ends through exit(), where SIGHUP arrives last.
TEST(TerminationSignalsChild, HungUpAfterExitDestroyedTheObjects) {
    const char* text = std::getenv(WAIT_TEXT_OF_CHILD);
    if (!text) GTEST_SKIP() << "the process of the test below, started by it";
    platform::TerminationSignals::install();
    platform::TerminationSignals::waitFor(text);
    hangUpAfterTheObjects = 1;
    std::exit(0);
}

std::vector<std::string> linesOfTheHandler(const std::string& output) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("quartzmeadow: ", 0) == 0) found.push_back(line);
    }
    return found;
}

// A signal that arrives while exit() destroys the process's objects (the game ending after its
// "no display" line) says the text it was given, whole, never what a destroyed string left; a text
// too long for the handler's storage is said up to its first 1023 bytes.
TEST(TerminationSignals, ASignalAfterExitDestroyedTheObjectsStillSaysWhatTheProcessWaitedFor) {
    const std::string longText = "DISPLAY=\":97\" has not answered, a text longer than a string keeps inside itself";
    const std::string overLong(1100, 'x');
    const struct {
        const char* name;
        std::string text;
        std::string said;
    } texts[] = {{"a long text", longText, longText}, {"an over-long text", overLong, overLong.substr(0, 1023)}};
    for (const auto& each : texts) {
        const testsupport::TempFolder folder;
        const testsupport::ChildProcess child = testsupport::ChildProcess::run(
            {"/proc/self/exe", "--gtest_filter=TerminationSignalsChild.HungUpAfterExitDestroyedTheObjects"},
            folder.native("child.txt"), {std::string(WAIT_TEXT_OF_CHILD) + "=" + each.text});
        EXPECT_EQ(child.exitStatus, 1) << each.name << ": " << child.output;
        const std::vector<std::string> line{"quartzmeadow: ended by SIGHUP: " + each.said};
        EXPECT_EQ(linesOfTheHandler(child.output), line) << each.name << ": " << child.output;
    }
}

constexpr const char* ENDING_OF_CHILD = "QM_TEST_TERMINATION_ENDING";
constexpr const char* SIGNAL_OF_CHILD = "QM_TEST_TERMINATION_SIGNAL";
constexpr const char* CHILD_WAITS_FOR = "DISPLAY=\":97\" has not answered";
constexpr const char* CHILD_REASON = "quartzmeadow: DISPLAY=\":97\" cannot be opened: it hung up";
// The status the child ends with for its reason, told apart from a signal's 1.
constexpr int CHILD_STATUS = 3;

void writeToStandardError(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Returns once the handler of `signal`, just sent to `thread`, waits for the process to finish its
// reason. The thread blocks the termination signals only inside their handler (they are its mask),
// so once it is seen blocking `signal`, it runs the handler; a later look that finds it asleep finds
// it in the handler's wait, its only sleep in this path, which it does not leave while the reason is
// being said. Said as a line of its own, which fails the test, when the thread cannot be looked at.
void awaitTheHandlerWaiting(pid_t thread, int signal) {
    const std::uint64_t signalBit = std::uint64_t{1} << (signal - 1);
    bool inTheHandler = false;
    for (;;) {
        const std::optional<apptest::ThreadLook> look = apptest::lookAtThread(thread);
        if (!look) {
            writeToStandardError("\nquartzmeadow: the signalled thread cannot be looked at\n");
            return;
        }
        if (inTheHandler && look->state == 'S') return;
        inTheHandler = inTheHandler || (look->blocked & signalBit) != 0;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// The child of the test below: the handlers installed as the game's executable installs them, what
// the process waits for said, then the process says why it ends, and a signal comes before it, after
// it, or on another thread while it is being said.
TEST(TerminationSignalsChild, SaysWhyItEndsAsASignalComes) {
    const char* ending = std::getenv(ENDING_OF_CHILD);
    const char* signalNumber = std::getenv(SIGNAL_OF_CHILD);
    if (!ending || !signalNumber) GTEST_SKIP() << "the process of the test below, started by it";
    const int signal = std::atoi(signalNumber);
    const std::string_view when = ending;
    platform::TerminationSignals::install();
    platform::TerminationSignals::waitFor(CHILD_WAITS_FOR);
    if (when == "before") {
        std::raise(signal);
        platform::TerminationSignals::sayEnding(std::string(CHILD_REASON) + "\n", CHILD_STATUS);
    } else if (when == "after") {
        platform::TerminationSignals::sayEnding(std::string(CHILD_REASON) + "\n", CHILD_STATUS);
        // A second reason of the process's own is not said either.
        platform::TerminationSignals::sayEnding("quartzmeadow: a second reason\n", CHILD_STATUS + 1);
        std::raise(signal);
    } else {
        // The signal reaches another thread halfway through the line. That thread runs before it is
        // signalled (a handler that ran on a thread not started yet would run before the sanitizers
        // knew its stack), and the rest of the line is written once its handler waits for it.
        std::atomic<bool> stop{false};
        std::atomic<pid_t> otherId{0};
        std::thread other([&stop, &otherId] {
            otherId.store(::gettid());
            otherId.notify_one();
            while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        otherId.wait(0);
        platform::TerminationSignals::sayEnding(CHILD_STATUS, [&other, &otherId, signal] {
            const std::string_view reason = CHILD_REASON;
            writeToStandardError(reason.substr(0, 20));
            ::pthread_kill(other.native_handle(), signal);
            awaitTheHandlerWaiting(otherId.load(), signal);
            writeToStandardError(std::string(reason.substr(20)) + "\n");
        });
        std::this_thread::sleep_for(std::chrono::seconds(10));
        stop = true;
        other.join();
    }
    // Past the ending: a process that goes on says so, with a status of its own.
    writeToStandardError("quartzmeadow: went on\n");
    std::_Exit(9);
}

// The process says why it ends once, the first reason said winning: a termination signal that comes
// after the process said its reason (or while it says it, on another thread) ends it with the
// reason's status and no line of its own; one that comes first says its line, ends the process with
// status 1, and the process's reason is not said.
TEST(TerminationSignals, TheFirstReasonSaidIsTheOnlyLineWhenASignalComesAsTheProcessEnds) {
    const std::string reason = CHILD_REASON;
    const struct {
        const char* name;
        const char* ending;
        int status;
        bool signalSays;
    } endings[] = {{"a signal after the process said why it ends", "after", CHILD_STATUS, false},
                   {"a signal on another thread while the process says why it ends", "while", CHILD_STATUS, false},
                   {"a signal before the process said why it ends", "before", 1, true}};
    const struct {
        const char* name;
        int number;
    } signals[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const auto& ending : endings) {
        for (const auto& signal : signals) {
            const std::string name = std::string(ending.name) + ", " + signal.name;
            const testsupport::TempFolder folder;
            const testsupport::ChildProcess child = testsupport::ChildProcess::run(
                {"/proc/self/exe", "--gtest_filter=TerminationSignalsChild.SaysWhyItEndsAsASignalComes"},
                folder.native("child.txt"),
                {std::string(ENDING_OF_CHILD) + "=" + ending.ending,
                 std::string(SIGNAL_OF_CHILD) + "=" + std::to_string(signal.number)});
            const std::vector<std::string> line{
                ending.signalSays ? "quartzmeadow: ended by " + std::string(signal.name) + ": " + CHILD_WAITS_FOR : reason};
            EXPECT_EQ(linesOfTheHandler(child.output), line) << name << ": " << child.output;
            EXPECT_EQ(child.exitStatus, ending.status) << name << ": " << child.output;
        }
    }
}

}  // namespace
