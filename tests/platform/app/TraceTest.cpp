/*
 * Checks that platform::trace passes lines in order to the innermost TraceCapture and restores the
 * outer one when a capture ends, and that on standard error it escapes control bytes and invalid
 * UTF-8, keeps newlines and tabs, and ends each line with a newline.
 */
#include <gtest/gtest.h>

#include "platform/app/Trace.h"
#include "support/TraceCapture.h"

TEST(Trace, LinesReachTheInstalledSinkInOrderAndTheSinkIsRestored) {
    {
        testsupport::TraceCapture outer;
        {
            testsupport::TraceCapture inner;
            platform::trace("[Vovuvuzo] first");
            platform::trace("second");
            EXPECT_EQ(inner.lines(), (std::vector<std::string>{"[Vovuvuzo] first", "second"}));
        }
        platform::trace("after");
        EXPECT_EQ(outer.lines(), std::vector<std::string>{"after"});
    }
}

TEST(Trace, StandardErrorShowsControlsAndInvalidUtf8EscapedAndKeepsLineBreaks) {
    testing::internal::CaptureStderr();
    platform::trace("[platform] HTTP reply dropped: it is encoded as \x1B]0;x\x07\xC2\x9B" "2J\xFF.\n\tnext line é");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[platform] HTTP reply dropped: it is encoded as \\x1B]0;x\\x07\\u009B2J\\xFF.\n\tnext line é\n");
}
