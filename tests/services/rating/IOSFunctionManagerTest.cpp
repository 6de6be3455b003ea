/*
 * Checks the rating manager singleton: `init` decides whether a native back end exists, and
 * `showRatePanel` then either opens a store address through the URL opener or does nothing. The
 * fixture registers the extension and reloads settings before each test, then resets the manager
 * and reloads settings after it, so each test starts with no instance. The store address comes
 * from the settings, and only http and https addresses are opened. Log lines from the wrapper
 * reach listeners through `E_LOG` events, and `tempLog()` is read inside the listener.
 */
#include "services/rating/IOSFunctionManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/app/Constants.h"
#include "extensions/rating/IOSFunction.h"
#include "platform/ext/UIWindow.h"
#include "platform/system/Settings.h"
#include "platform/util/Error.h"
#include "services/rating/IOSFunction.h"
#include "services/rating/IOSFunctionDelegate.h"
#include "support/RecordingURLOpener.h"
#include "support/ScopedEnvironment.h"
#include "support/StandInScreen.h"
#include "support/TemporaryStorage.h"
#include "support/TraceCapture.h"

namespace {

using services::IOSFunctionManager;
using Lines = std::vector<std::string>;

class IOSFunctionManagerTest : public ::testing::Test {
protected:
    // Runs before each test body, so the extension is registered before any test calls `init`.
    IOSFunctionManagerTest() {
        extensions::IOSFunction::registerExtension();
        platform::Settings::reload();
    }
    // Test-body locals such as `ScopedEnvironment` are destroyed before this runs, so the settings
    // reload here sees the restored environment. The reset makes `getInstance` throw again for the
    // next test.
    ~IOSFunctionManagerTest() override {
        IOSFunctionManager::reset();
        platform::Settings::reload();
    }

    // Only valid after an active `init`: an inactive manager has no back end, and the cast would
    // then yield null.
    services::IOSFunction& wrapper() const {
        const auto backEnd = std::dynamic_pointer_cast<services::IOSFunctionDelegate>(IOSFunctionManager::getInstance().backEnd());
        return *backEnd->aneIos();
    }

    testsupport::TemporaryStorage storage;
    testsupport::StandInScreen screen;
    testsupport::RecordingURLOpener opener;
};

// The `FAIL` line is reached only if `getInstance` returns instead of throwing. The error is
// expected to carry an empty message.
TEST_F(IOSFunctionManagerTest, GetInstanceBeforeInitIsAnErrorWithoutMessage) {
    try {
        IOSFunctionManager::getInstance();
        FAIL() << "no error";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.message(), "");
    }
}

// With `init(false, ...)` no back end is made, and the opener records nothing.
TEST_F(IOSFunctionManagerTest, AnInactiveManagerOpensNothing) {
    IOSFunctionManager::init(false, config::Constants::APP_URL());
    IOSFunctionManager::getInstance().showRatePanel();
    EXPECT_EQ(IOSFunctionManager::getInstance().backEnd(), nullptr);
    EXPECT_TRUE(opener.opened().empty());
}

// `screen.turns()` runs before the checks so that delayed work can reach the opener and the
// listener. An empty key window shows that no rate panel view was added.
TEST_F(IOSFunctionManagerTest, AnActiveManagerOpensTheStorePageOnceAndNeverTheSheet) {
    IOSFunctionManager::init(true, config::Constants::APP_URL());
    Lines lines;
    // The native init lines are expected even though this listener is attached after `init`, so
    // they are delivered no earlier than the screen turn.
    wrapper().addEventListener(services::IOSFunction::E_LOG,
                               services::IOSFunction::NativeListener::of(wrapper(), [&] { lines.push_back(wrapper().tempLog()); }));
    IOSFunctionManager::getInstance().showRatePanel();
    screen.turns();
    EXPECT_EQ(opener.opened(), Lines{"http://apps.example.com/app/id1000000000"});
    EXPECT_EQ(lines, (Lines{"[ane-objc]start initAne()", "[ane-objc]end initAne()"}))
        << "the extension is initialised and asked for nothing else";
    EXPECT_TRUE(platform::UIWindow::keyWindow()->subviews().empty()) << "no rate panel";
}

// Each case sets `QUARTZMEADOW_STORE_URL` and re-inits the manager. The https address is opened as
// given, while the file and custom-scheme addresses open nothing and leave a trace line.
TEST_F(IOSFunctionManagerTest, TheStorePageComesFromTheSettingsAndOnlyAWebAddressIsOpened) {
    const struct {
        const char* setting;
        Lines opened;
    } cases[] = {
        {"https://store.example.org/app/quartz", {"https://store.example.org/app/quartz"}},
        {"file:///etc/passwd", {}},
        {"x-store://app/42", {}},
    };
    for (const auto& entry : cases) {
        // A fresh recorder per case, so each expectation sees only the addresses opened in that
        // case.
        const testsupport::RecordingURLOpener recorded;
        const testsupport::TraceCapture trace;
        const testsupport::ScopedEnvironment store("QUARTZMEADOW_STORE_URL", entry.setting);
        IOSFunctionManager::init(true, config::Constants::APP_URL());
        IOSFunctionManager::getInstance().showRatePanel();
        EXPECT_EQ(recorded.opened(), entry.opened) << entry.setting;
        // The refusal trace must appear exactly when nothing was opened.
        EXPECT_EQ(trace.contains("only http and https"), entry.opened.empty()) << entry.setting;
    }
}

// A wrapper made directly, without the manager. `init` logs its own four `[ane-as]` steps first,
// and the native lines follow only after the screen turn.
TEST_F(IOSFunctionManagerTest, TheWrapperLogsItsOwnStepsThenTheNativeLines) {
    services::IOSFunction wrapper;
    Lines lines;
    wrapper.addEventListener(services::IOSFunction::E_LOG,
                             services::IOSFunction::NativeListener::of(wrapper, [&] { lines.push_back(wrapper.tempLog()); }));
    wrapper.init();
    screen.turns();
    EXPECT_EQ(lines, (Lines{"[ane-as]will new extension", "[ane-as]did new extension", "[ane-as]will call init",
                            "[ane-as]did call init", "[ane-objc]start initAne()", "[ane-objc]end initAne()"}));
}

}  // namespace
