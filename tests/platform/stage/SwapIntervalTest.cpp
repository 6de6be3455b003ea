#include "platform/stage/SwapInterval.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using platform::SwapInterval;

// A window's vertical sync: adaptive where the driver grants it, else plain, else none; what is
// asked of the driver, in order, and what the window ends with.
TEST(SwapIntervalChoice, AdaptiveThenPlainThenNone) {
    const struct {
        const char* driver;
        bool wanted;
        std::set<int> granted;  // the intervals the driver accepts
        int chosen;
        std::vector<int> asked;
    } cases[] = {
        {"adaptive granted", true, {-1, 1, 0}, SwapInterval::ADAPTIVE, {-1}},
        {"adaptive refused, plain granted (Mesa's EGL)", true, {1, 0}, SwapInterval::PLAIN, {-1, 1}},
        {"both refused", true, {0}, SwapInterval::NONE, {-1, 1, 0}},
        {"nothing granted (Xvfb's GLX)", true, {}, SwapInterval::NONE, {-1, 1, 0}},
        {"not wanted, adaptive available", false, {-1, 1, 0}, SwapInterval::NONE, {0}},
        {"not wanted, nothing granted", false, {}, SwapInterval::NONE, {0}},
    };
    for (const auto& example : cases) {
        std::vector<int> asked;
        const int chosen = SwapInterval::choose(example.wanted, [&](int interval) {
            asked.push_back(interval);
            return example.granted.contains(interval) ? 0 : -1;
        });
        EXPECT_EQ(chosen, example.chosen) << example.driver;
        EXPECT_EQ(asked, example.asked) << example.driver;
    }
}

}  // namespace
