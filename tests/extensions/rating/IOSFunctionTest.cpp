#include "extensions/rating/IOSFunction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ext/ExtensionContext.h"
#include "platform/ext/StoreProductViewController.h"
#include "platform/ext/UILabel.h"
#include "platform/ext/UIView.h"
#include "platform/ext/UIWindow.h"
#include "support/StandInScreen.h"
#include "support/StatusEventLog.h"
#include "support/TraceCapture.h"

namespace {

using platform::UIWindow;
using Events = std::vector<std::string>;

class IOSFunctionTest : public ::testing::Test {
protected:
    // Registration has to come before createExtensionContext, which looks the extension up by its
    // ID; the event log then listens on that context.
    IOSFunctionTest() {
        extensions::IOSFunction::registerExtension();
        context = platform::ExtensionContext::createExtensionContext(extensions::IOSFunction::EXTENSION_ID);
        events = std::make_unique<testsupport::StatusEventLog>(*context);
    }
    ~IOSFunctionTest() override { context->dispose(); }

    // Turns the screen first, so that product loads and presentations queued by earlier calls
    // finish, then takes only the events logged since the last take.
    Events delivered() {
        screen.turns();
        return events->take();
    }
    // The views in the window: the panel's, then the sheet's while it is presented.
    std::vector<std::shared_ptr<platform::UIView>> views() const { return UIWindow::keyWindow()->subviews(); }
    // The text the presented sheet shows.
    std::string sheetText() const {
        // at(1) throws when no sheet is presented, and the sheet's first subview is read as a
        // label.
        const auto sheet = views().at(1);
        return std::dynamic_pointer_cast<platform::UILabel>(sheet->subviews().at(0))->text();
    }

    testsupport::StandInScreen screen;
    std::shared_ptr<platform::ExtensionContext> context;
    std::unique_ptr<testsupport::StatusEventLog> events;
};

// init takes no arguments, and showRatePanel needs two strings, so "x", a lone id or a numeric
// flag are each refused with a single event and create no view.
TEST_F(IOSFunctionTest, InitOnlyLogsAndBadCallsAreNamed) {
    context->call("init");
    context->call("init", "x");
    context->call("showRatePanel", "42");
    context->call("showRatePanel", "42", 1u);
    EXPECT_EQ(delivered(), (Events{"E_LOG start initAne()", "E_LOG end initAne()", "E_LOG init: bad arguments",
                                   "E_LOG showRatePanel: bad arguments", "E_LOG showRatePanel: bad arguments"}));
    EXPECT_TRUE(views().empty());
}

// With flag "0" the sheet is presented inside the call, and the panel view takes touches while the
// sheet is up.
TEST_F(IOSFunctionTest, FlagZeroPresentsTheSheetAtOnceAndDoneClosesIt) {
    context->call("showRatePanel", "42", "0");
    EXPECT_EQ(delivered(), (Events{"E_LOG start showRatePanel()", "E_LOG isAfterLoad = NO",
                                   "E_LOG show isAfterLoad == NO", "E_LOG end showRatePanel()"}));
    ASSERT_EQ(views().size(), 2u);
    EXPECT_EQ(sheetText(), "Product 42");
    EXPECT_TRUE(views()[0]->userInteractionEnabled());

    // The tap at (318, 30) lands on Done, and the turns let the dismissal finish.
    screen.tap(318, 30);
    screen.turns();
    EXPECT_EQ(views().size(), 1u) << "Done dismisses the sheet";
    EXPECT_FALSE(views()[0]->userInteractionEnabled()) << "the panel lets touches through again";
}

TEST_F(IOSFunctionTest, FlagOnePresentsOnlyOnceTheProductHasLoaded) {
    context->call("showRatePanel", "42", "1");
    // With flag "1" only the panel exists until the load finishes; the show event then arrives
    // after the end event.
    EXPECT_EQ(views().size(), 1u) << "nothing is shown while the product loads";
    EXPECT_EQ(delivered(), (Events{"E_LOG start showRatePanel()", "E_LOG isAfterLoad = YES",
                                   "E_LOG end showRatePanel()", "E_LOG ishow sAfterLoad == YES"}));
    ASSERT_EQ(views().size(), 2u);
    EXPECT_EQ(sheetText(), "Product 42");
}

TEST_F(IOSFunctionTest, AProductThatFailsToLoadShowsNothingAndLeavesTheGameItsTouches) {
    const testsupport::TraceCapture trace;
    // An empty id fails to load, and the failure goes only to the trace, not to the status events.
    context->call("showRatePanel", "", "1");
    EXPECT_EQ(delivered(), (Events{"E_LOG start showRatePanel()", "E_LOG isAfterLoad = YES",
                                   "E_LOG end showRatePanel()"}));
    EXPECT_EQ(views().size(), 1u);
    EXPECT_FALSE(views()[0]->userInteractionEnabled());
    EXPECT_TRUE(trace.contains("Error The product could not be found with user info"));
}

TEST_F(IOSFunctionTest, ASecondCallWithAnotherIdShowsTheFirstIdsProduct) {
    context->call("showRatePanel", "42", "0");
    delivered();
    screen.tap(318, 30);
    screen.turns();
    // The new id and flag are logged, yet the sheet is shown at once with product 42.
    context->call("showRatePanel", "77", "1");
    EXPECT_EQ(delivered(), (Events{"E_LOG start showRatePanel()", "E_LOG isAfterLoad = YES",
                                   "E_LOG show isAfterLoad == NO", "E_LOG end showRatePanel()"}))
        << "the panel keeps the flag of the call that made it";
    ASSERT_EQ(views().size(), 2u);
    EXPECT_EQ(sheetText(), "Product 42");
}

}  // namespace
