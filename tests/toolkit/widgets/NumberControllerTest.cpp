/*
 * Tests the number controller that counts from its current number towards a target, one step per
 * stage frame. Each new value is reported through the callback, and the step shrinks as the target
 * gets near. onEnd runs one frame after the last change, or at once when the target is already
 * reached. setTo reports a value immediately without changing the target. The tests count frames
 * in a Rig so that reports and the end can be matched to frame numbers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/Stage.h"
#include "platform/util/Error.h"
#include "support/DisplayTestSupport.h"
#include "support/ErrorMessage.h"
#include "toolkit/widgets/NumberController.h"

using yolt::NumberController;

namespace {

// A stage that runs frames, and a controller on it whose reports are logged per frame.
struct Rig {
    displaytest::CurrentEngine current;
    std::vector<int> reported;
    int endFrame = -1;
    int frame = 0;
    // Initialised after current, so the stage it is given already exists; the report lambda
    // appends each value.
    NumberController counter{current.engine().stage(), [this](int value) { reported.push_back(value); }};

    Rig() {
        // Stores the frame in which onEnd ran, so 0 means it ran before any frame advanced.
        counter.onEnd = [this] { endFrame = frame; };
    }
    void runFrames(int count) {
        for (int step = 0; step < count; ++step) {
            // The frame counter is raised before the stage advances, so an onEnd during that frame
            // sees its number.
            ++frame;
            current.stage().advanceTime(1.0 / 60);
        }
    }
    // The steps between the reports, starting from `from`.
    std::vector<int> steps(int from) const {
        std::vector<int> result;
        for (const int value : reported) {
            // abs makes a downward count give positive steps; for example, reports 2 and 4 from 0
            // give steps 2 and 2.
            result.push_back(std::abs(value - from));
            from = value;
        }
        return result;
    }
};

// Expands (count, step) pairs; for example, {{35, 2}, {30, 1}} gives 35 twos then 30 ones, 70 + 30
// = 100 in all.
std::vector<int> repeated(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> result;
    for (const auto& [count, step] : runs) result.insert(result.end(), count, step);
    return result;
}

}  // namespace

TEST(NumberController, CountsOneStepPerFrameSlowingDownNearTheTarget) {
    struct Case {
        const char* name;
        int from;
        int to;
        std::vector<int> steps;
    };
    // Worked sum for 0 to 201: 36 steps of 4 make 144, 19 of 2 make 38 more for 182, and 19 of 1
    // reach 201.
    const Case cases[] = {
        {"0 to 1", 0, 1, {1}},
        {"0 to 100: steps of 2 while more than 30 are left", 0, 100, repeated({{35, 2}, {30, 1}})},
        {"0 to 201: 4, 4, 2 and 1 by band", 0, 201, repeated({{26 + 10, 4}, {19, 2}, {19, 1}})},
        {"10 down to 0", 10, 0, repeated({{10, 1}})},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Rig rig;
        rig.counter.setCurrentNum(each.from);
        rig.counter.moveTo(each.to);
        // 400 frames are more than the longest case needs, which is 74 changes plus the frame with
        // onEnd.
        rig.runFrames(400);
        EXPECT_EQ(rig.steps(each.from), each.steps);
        EXPECT_EQ(rig.counter.currentNum(), each.to);
        EXPECT_EQ(rig.endFrame, static_cast<int>(each.steps.size()) + 1) << "onEnd one frame after the last change";
    }
}

TEST(NumberController, ArrivingAlreadyEndsAtOnceAndSetToReportsWithoutStopping) {
    Rig rig;
    rig.counter.setCurrentNum(5);
    // Moving to the current number runs onEnd synchronously and reports nothing.
    rig.counter.moveTo(5);
    EXPECT_EQ(rig.endFrame, 0) << "at once";
    EXPECT_TRUE(rig.reported.empty());
    rig.endFrame = -1;
    rig.runFrames(3);
    EXPECT_EQ(rig.endFrame, -1) << "nothing registered";

    rig.counter.moveTo(10);
    rig.runFrames(2);
    // setTo reports 20 at once but keeps the target at 10, so the count then runs back down to it.
    rig.counter.setTo(20);
    EXPECT_EQ(rig.reported.back(), 20);
    rig.runFrames(20);
    EXPECT_EQ(rig.counter.currentNum(), 10) << "the count goes on towards its target";
}

TEST(NumberController, AReportWithoutArgumentsIsCalledAndAnEmptyOneRefused) {
    displaytest::CurrentEngine current;
    int reports = 0;
    // A callback taking no value is also accepted; it is called once for each report.
    NumberController counter(current.engine().stage(), [&reports] { ++reports; });
    counter.setTo(3);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(testsupport::messageOf<platform::TypeError>([&] {
                  // An empty std::function is refused at construction with a TypeError.
                  NumberController refused(current.engine().stage(), std::function<void(int)>());
              }),
              "Parameter onNumChange must be non-null.");
}
