// The handlers of the termination signals in processes of their own: this test executable started
// again on one test, which installs them as the game's executable does.
#include "platform/app/TerminationSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
