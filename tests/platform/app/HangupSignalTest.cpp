#include "platform/app/HangupSignal.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t hangupsSeenByTheOtherHandler = 0;

void otherHangupHandler(int /*signal*/) { hangupsSeenByTheOtherHandler = hangupsSeenByTheOtherHandler + 1; }

void (*hangupHandlerNow())(int) {
    struct sigaction current {};
    sigaction(SIGHUP, nullptr, &current);
    return current.sa_handler;
}

// SIGHUP while one lives, by how the process had it before: at its default it is noted and the
// process goes on; ignored (a game started by `nohup`) it stays ignored and is never noted; handled
// by another handler it stays with that one. Whichever it was, it is so again once the object goes.
TEST(HangupSignal, NotesSIGHUPOnlyWhereItWouldHaveEndedTheProcess) {
    struct sigaction saved {};
    sigaction(SIGHUP, nullptr, &saved);
    const struct {
        const char* name;
        void (*before)(int);
        bool noted;
        int otherHandlerCalls;
    } cases[] = {{"at its default", SIG_DFL, true, 0},
                 {"ignored", SIG_IGN, false, 0},
                 {"handled by another handler", otherHangupHandler, false, 1}};
    for (const auto& each : cases) {
        std::signal(SIGHUP, each.before);
        hangupsSeenByTheOtherHandler = 0;
        {
            const platform::HangupSignal hangup;
            ASSERT_EQ(std::raise(SIGHUP), 0) << each.name;
            EXPECT_EQ(platform::HangupSignal::take(), each.noted) << each.name;
            EXPECT_FALSE(platform::HangupSignal::take()) << each.name << ": noted once";
        }
        EXPECT_EQ(hangupsSeenByTheOtherHandler, each.otherHandlerCalls) << each.name;
        EXPECT_EQ(hangupHandlerNow(), each.before) << each.name << ": the handling before comes back";
    }
    sigaction(SIGHUP, &saved, nullptr);
}

}  // namespace
