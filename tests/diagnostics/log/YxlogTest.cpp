/*
 * Checks that yxlog appends each message as a new line to the text field given to setYxlogField,
 * drops messages while no field is set, and scrolls the field so its last line shows.
 */
#include "diagnostics/log/yxlog.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/display/TextField.h"

namespace {

using diagnostics::yxlog;

TEST(Yxlog, AppendsLinesToTheFieldAndScrollsToTheLast) {
    yxlog("dropped: no field yet");

    auto field = std::make_shared<platform::TextField>();
    field->setHeight(40);
    diagnostics::setYxlogField(field);
    yxlog("****** yxLog is active ******");
    yxlog("");
    for (int line = 0; line < 10; ++line) yxlog("[main]init----------OK!");
    EXPECT_EQ(field->text().substr(0, 32), "\n****** yxLog is active ******\n\n") << "an empty message adds an empty line";
    // One leading empty line, the banner, the empty message and ten repeats make 13 lines.
    EXPECT_EQ(field->numLines(), 13);
    EXPECT_GT(field->maxScrollV(), 1);
    EXPECT_EQ(field->scrollV(), field->maxScrollV()) << "the last line shows";

    field.reset();
    yxlog("dropped: the field is gone");
    diagnostics::setYxlogField(nullptr);
}

}  // namespace
