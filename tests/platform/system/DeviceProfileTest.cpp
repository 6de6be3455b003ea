/*
 * Checks that applying a named DeviceProfile sets the reported version prefix, cursor support and
 * touch support together, and that the multitouch input mode and the mouse cursor accept only
 * their named constants. Each test puts back the global state it changed: the iphone profile, the
 * gesture mode and the earlier cursor handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/Capabilities.h"
#include "platform/system/DeviceProfile.h"
#include "platform/system/Mouse.h"
#include "platform/system/MouseCursor.h"
#include "platform/system/Multitouch.h"
#include "platform/system/MultitouchInputMode.h"
#include "platform/util/Error.h"

namespace {

using platform::DeviceProfile;
using platform::Mouse;
using platform::Multitouch;

TEST(DeviceProfileTest, EachProfileReportsItsDevice) {
    const struct {
        const char* name;
        const char* version;
        bool cursor;
        bool touch;
    } cases[] = {{"iphone", "IOS", false, true}, {"ipad", "IOS", false, true}, {"desktop", "LNX", true, false}};
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.name);
        // The cases run one after another in one process, so apply() must overwrite all three
        // settings each time; touch support also implies a positive touch point count.
        DeviceProfile::named(expected.name).apply();
        EXPECT_EQ(platform::Capabilities::version().substr(0, 3), expected.version);
        EXPECT_EQ(Mouse::supportsCursor(), expected.cursor);
        EXPECT_EQ(Multitouch::supportsTouchEvents(), expected.touch);
        EXPECT_EQ(Multitouch::maxTouchPoints() > 0, expected.touch);
    }
    DeviceProfile::named("iphone").apply();
    EXPECT_THROW(DeviceProfile::named("android"), platform::ArgumentError);
}

TEST(MultitouchTest, TheInputModeTakesOnlyItsNames) {
    EXPECT_EQ(Multitouch::inputMode(), platform::MultitouchInputMode::GESTURE) << "the runtime's default";
    Multitouch::setInputMode(platform::MultitouchInputMode::TOUCH_POINT);
    EXPECT_EQ(Multitouch::inputMode(), "touchPoint");
    // A refused name throws and leaves the mode as it was.
    EXPECT_THROW(Multitouch::setInputMode("touch"), platform::ArgumentError);
    EXPECT_EQ(Multitouch::inputMode(), "touchPoint") << "a refused mode changes nothing";
    Multitouch::setInputMode(platform::MultitouchInputMode::GESTURE);
}

TEST(MouseTest, CursorChangesReachTheWindowsHandler) {
    std::vector<std::string> shown;
    // setCursorHandler returns the handler it replaced, which is restored at the end; a refused
    // cursor name throws without reaching the handler or changing cursor().
    auto previous = Mouse::setCursorHandler([&](const std::string& cursor) { shown.push_back(cursor); });
    Mouse::setCursor(platform::MouseCursor::BUTTON);
    Mouse::setCursor(platform::MouseCursor::AUTO);
    EXPECT_THROW(Mouse::setCursor("pointer"), platform::ArgumentError);
    EXPECT_EQ(shown, (std::vector<std::string>{"button", "auto"}));
    EXPECT_EQ(Mouse::cursor(), "auto");
    Mouse::setCursorHandler(std::move(previous));
}

}  // namespace
