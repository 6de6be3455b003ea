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
