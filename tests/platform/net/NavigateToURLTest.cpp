/*
 * Tests how navigateToURL and XdgOpener open web pages. Only http and https addresses reach the
 * opener; any other address is traced and not opened. XdgOpener starts a program with the address
 * as its only argument, counts it as running until the main loop reaps it, and sends what it
 * prints to standard error. Any page that is not opened, whatever the cause, is traced and
 * reported through the failure callback on a later turn of the main loop. The tests write small
 * shell scripts into a temporary folder and use them as the opener program.
 */
#include "platform/net/navigateToURL.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app/TimerQueue.h"
#include "platform/net/URLOpener.h"
#include "platform/net/XdgOpener.h"
#include "support/MainLoopWaits.h"
#include "support/RecordingURLOpener.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"

namespace {

TEST(NavigateToURLTest, OnlyHttpAndHttpsAddressesReachTheOpener) {
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"http://apps.example.com/app/id1", true}, {"https://apps.example.com/", true},
        {"HTTPS://apps.example.com/", true},       {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},            {"ftp://example.com/", false},
        {"", false},                               {"http:/missing-slash", false},
        {" http://leading-space/", false},
    };
    for (const auto& entry : cases) {
        // A fresh opener and trace for each case, so every count starts at zero and nothing
        // carries over from the previous address.
        const testsupport::RecordingURLOpener opener;
        const testsupport::TraceCapture trace;
        platform::navigateToURL(platform::URLRequest(entry.url));
        EXPECT_EQ(opener.opened().size(), entry.opened ? 1u : 0u) << entry.url;
        EXPECT_EQ(trace.contains("only http and https"), !entry.opened) << entry.url;
    }
}

TEST(NavigateToURLTest, TheOpenerProgramGetsTheAddressAsOneUninterpretedArgumentAndIsReaped) {
    const testsupport::TempFolder folder;
    const std::string output = folder.native("argv.txt");
    const std::string marker = folder.native("marker");
    const std::string script = folder.native("opener.sh");
    // The script writes its argument count and its first argument, joined by '|', so a split or
    // rewritten address shows up in the output file.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << output << "'\n";
    ::chmod(script.c_str(), 0755);
    // A shell would act on $(...), the backticks, & and *: either substitution would create the
    // marker file, & would split the command and * would expand to file names.
    const std::string url = "http://example.com/?a=1&b=$(touch " + marker + ");`touch " + marker + "` *";

    const auto opener = std::make_shared<platform::XdgOpener>(script);
    opener->open(url, {});
    // open() returns while the program is still running; the count drops to zero only once the
    // main loop has reaped it.
    EXPECT_EQ(opener->runningCount(), 1u);
    ASSERT_TRUE(testsupport::runUntil([&] { return opener->runningCount() == 0; })) << "the program is reaped";

    std::stringstream written;
    written << std::ifstream(output).rdbuf();
    // "1|" followed by the address exactly: one argument, passed byte for byte.
    EXPECT_EQ(written.str(), "1|" + url);
    EXPECT_FALSE(std::filesystem::exists(marker)) << "nothing in the address was run";
}

// A shell script of the test's folder, made executable.
std::string openerScript(const testsupport::TempFolder& folder, const std::string& name, const std::string& body) {
    const std::string script = folder.native(name);
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    ::chmod(script.c_str(), 0755);
    return script;
}

// A page not opened, whatever the reason, is traced with the reason and failed on a later turn of
// the main loop, exactly once; a page opened (the program ends with status 0) fails nothing.
TEST(NavigateToURLTest, APageNotOpenedIsTracedAndFailedOnALaterTurn) {
    const testsupport::TempFolder folder;
    const struct {
        const char* name;
        std::string program;
        const char* url;
        const char* traced;  // empty: the page opens
    } cases[] = {
        {"no opener program", "/nonexistent/opener", "http://example.com/",
         "[navigateToURL] cannot start /nonexistent/opener to open http://example.com/: No such file or directory"},
        {"the opener fails", openerScript(folder, "fails.sh", "exit 3"), "http://example.com/a",
         "did not open http://example.com/a: it ended with status 3"},
        {"the opener is killed", openerScript(folder, "killed.sh", "kill -KILL $$"), "http://example.com/b",
         "did not open http://example.com/b: it ended by signal"},
        {"not a web address", openerScript(folder, "opens.sh", "exit 0"), "file:///etc/passwd",
         "only http and https addresses are opened: file:///etc/passwd"},
        {"the page opens", openerScript(folder, "opens.sh", "exit 0"), "https://example.com/", ""},
    };
    for (const auto& each : cases) {
        const testsupport::TraceCapture trace;
        // install() returns the opener it replaces; it is put back at the end of each case, so
        // later cases and tests find it unchanged.
        const auto previous = platform::URLOpener::install(std::make_shared<platform::XdgOpener>(each.program));
        int failures = 0;
        // The failure callback must not have run yet here, because a failure is reported on a
        // later turn, never inside the call.
        platform::navigateToURL(platform::URLRequest(each.url), {}, [&failures] { ++failures; });
        EXPECT_EQ(failures, 0) << each.name << ": failed inside the call";
        ASSERT_TRUE(testsupport::runUntilIdle()) << each.name;
        const bool opens = std::string(each.traced).empty();
        EXPECT_EQ(failures, opens ? 0 : 1) << each.name;
        // The trace is empty exactly when the page opens; every failure, including a refused
        // scheme, leaves a line.
        EXPECT_EQ(trace.lines().empty(), opens) << each.name;
        if (!opens) {
            // If the expected reason is missing, the first traced line is printed so the test
            // output shows what was traced instead.
            EXPECT_TRUE(trace.contains(each.traced)) << each.name << ": " << (trace.lines().empty() ? "" : trace.lines()[0]);
        }
        platform::URLOpener::install(previous);
    }
}

// What the opener program prints goes where the traces go, so that standard output keeps only the
// game's own lines.
TEST(NavigateToURLTest, WhatTheOpenerPrintsGoesToStandardError) {
    const testsupport::TempFolder folder;
    const auto opener = std::make_shared<platform::XdgOpener>(openerScript(folder, "chatty.sh", "echo opening \"$1\""));
    // Both streams are captured before the program starts, and both are read back before the
    // ASSERT, so capturing always ends even when the program was never reaped.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    opener->open("http://example.com/", {});
    const bool reaped = testsupport::runUntil([&] { return opener->runningCount() == 0; });
    const std::string printedOut = testing::internal::GetCapturedStdout();
    const std::string printedErr = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(reaped);
    EXPECT_EQ(printedOut, "");
    EXPECT_EQ(printedErr, "opening http://example.com/\n");
}

}  // namespace
