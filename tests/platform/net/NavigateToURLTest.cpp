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
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << output << "'\n";
    ::chmod(script.c_str(), 0755);
    const std::string url = "http://example.com/?a=1&b=$(touch " + marker + ");`touch " + marker + "` *";

    const auto opener = std::make_shared<platform::XdgOpener>(script);
    opener->open(url);
    EXPECT_EQ(opener->runningCount(), 1u);
    ASSERT_TRUE(testsupport::runUntil([&] { return opener->runningCount() == 0; })) << "the program is reaped";

    std::stringstream written;
    written << std::ifstream(output).rdbuf();
    EXPECT_EQ(written.str(), "1|" + url);
    EXPECT_FALSE(std::filesystem::exists(marker)) << "nothing in the address was run";
}

TEST(NavigateToURLTest, AProgramThatCannotStartIsTraced) {
    const testsupport::TraceCapture trace;
    const auto opener = std::make_shared<platform::XdgOpener>("/nonexistent/opener");
    opener->open("http://example.com/");
    EXPECT_EQ(opener->runningCount(), 0u);
    EXPECT_TRUE(trace.contains("[navigateToURL] cannot start /nonexistent/opener"));
}

}  // namespace
