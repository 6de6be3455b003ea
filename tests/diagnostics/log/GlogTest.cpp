/*
 * Checks Glog's text log: start resets it to a fixed banner that opens turn 1, each entry gets a
 * [turn.entry] prefix, turnOver adds the next turn's header, and end leaves the text as it was.
 */
#include "diagnostics/log/Glog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using diagnostics::Glog;

constexpr const char* START_TEXT = "********** Start Game **********\n\n_________ new turn:1\n";

TEST(Glog, StartWritesThreeLinesAndEntriesAreNumberedPerTurn) {
    Glog::start();
    EXPECT_EQ(Glog::log(), START_TEXT);
    Glog::start();
    EXPECT_EQ(Glog::log(), START_TEXT) << "two starts leave the text of one";

    // The entry count starts again at 1 in each turn, so the first block after turnOver is [2.1],
    // not [1.3].
    Glog::newBlock(3, 1, 250);
    EXPECT_EQ(Glog::log(), std::string(START_TEXT) + "[1.1]  new block fact: 3 model:1 stackBlockY:250\n");
    Glog::newPart(10, "2-0-0-176/3-3");
    Glog::turnOver();
    Glog::newBlock(-1, 0, 12);
    EXPECT_EQ(Glog::log(), std::string(START_TEXT) +
                               "[1.1]  new block fact: 3 model:1 stackBlockY:250\n"
                               "[1.2]  block count:10 new part:2-0-0-176/3-3\n"
                               "\n_________ new turn:2\n"
                               "[2.1]  new block fact: -1 model:0 stackBlockY:12\n");
    const std::string before = Glog::log();
    Glog::end();
    EXPECT_EQ(Glog::log(), before) << "end changes nothing";
}

}  // namespace
