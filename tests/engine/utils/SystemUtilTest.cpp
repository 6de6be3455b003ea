/*
 * Tests SystemUtil's static state: platform and version read from the Capabilities version text,
 * flags read from the current NativeApplication's descriptor, and a queue of calls held until the
 * application is activated. The state outlives single calls, so every switch of application first
 * calls resetForTesting, and TearDown also restores the "iphone" device profile and installs a
 * fresh application for later tests. Activation changes come from dispatching ACTIVATE and
 * DEACTIVATE events on the installed application, and queued calls run inside that dispatch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/utils/SystemUtil.h"
#include "platform/app/NativeApplication.h"
#include "platform/system/Capabilities.h"
#include "platform/util/Error.h"
#include "support/TraceCapture.h"

using platform::Capabilities;
using platform::NativeApplication;
using vovuvuzo::SystemUtil;

namespace {

// The root sits in the default namespace "urn:test:descriptor", so an unprefixed initialWindow
// child is in the root's own namespace.
std::string descriptorWith(const std::string& initialWindow) {
    return "<application xmlns=\"urn:test:descriptor\"><id>test</id><initialWindow>" + initialWindow +
           "</initialWindow></application>";
}

// Each test starts from an uninitialised utility, the iOS version text and a fresh application.
class SystemUtilTest : public ::testing::Test {
protected:
    void SetUp() override { useApplication(std::make_shared<NativeApplication>()); }

    void TearDown() override {
        // Resetting before the profile and application are replaced keeps the utility from holding
        // the old registration or values into the next test.
        SystemUtil::resetForTesting();
        // Puts back the version text that PlatformAndVersionComeFromTheVersionText overwrites;
        // WithoutAnApplicationTheDefaultsStand expects it to read as "IOS".
        Capabilities::setDeviceProfile("iphone");
        NativeApplication::setNativeApplication(std::make_shared<NativeApplication>());
    }

    void useApplication(std::shared_ptr<NativeApplication> application) {
        // Reset comes before the swap because, as ResetStopsFollowingTheApplication shows, it
        // removes the utility's registration on the old application.
        SystemUtil::resetForTesting();
        mApplication = std::move(application);
        NativeApplication::setNativeApplication(mApplication);
    }

    void dispatch(const char* type) {
        // The event goes out synchronously, so deferred calls run, and their exceptions surface,
        // inside this method.
        platform::NativeEvent event(type);
        mApplication->dispatchEvent(event);
    }

    std::shared_ptr<NativeApplication> mApplication;
};

}  // namespace

TEST_F(SystemUtilTest, PlatformAndVersionComeFromTheVersionText) {
    struct Case {
        const char* versionText;
        const char* platform;
        const char* version;
        bool desktop;
        bool relaxedClear;
    };
    // Platform is the text before the first space and version the rest, empty when there is no
    // space; in this table only WIN 14,9 and a bare "IOS" lack the relaxed clear requirement.
    const std::vector<Case> cases = {
        {"IOS 17,0,0,149", "IOS", "17,0,0,149", false, true},
        {"LNX 17,0,0,0", "LNX", "17,0,0,0", true, true},
        {"WIN 14,9,0,0", "WIN", "14,9,0,0", true, false},
        {"MAC 15,0,0,0", "MAC", "15,0,0,0", true, true},
        {"AND 99", "AND", "99", false, true},
        {"IOS", "IOS", "", false, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.versionText);
        // A fresh application and reset per case keep any value read for the previous case from
        // carrying over.
        useApplication(std::make_shared<NativeApplication>());
        Capabilities::setVersion(testCase.versionText);
        EXPECT_EQ(SystemUtil::platform(), testCase.platform);
        EXPECT_EQ(SystemUtil::version(), testCase.version);
        EXPECT_EQ(SystemUtil::isDesktop(), testCase.desktop);
        EXPECT_EQ(SystemUtil::supportsRelaxedTargetClearRequirement(), testCase.relaxedClear);
    }
    EXPECT_FALSE(SystemUtil::supportsVideoTexture());
}

TEST_F(SystemUtilTest, DescriptorDecidesDepthAndStencil) {
    struct Case {
        const char* name;
        std::string descriptor;
        bool enabled;
    };
    // Only "true" in any letter case, surrounding whitespace ignored, enables the flag, and only
    // in the root's own namespace, whether default, prefixed or none; "yes" or a missing element
    // give false.
    const std::vector<Case> cases = {
        {"true", descriptorWith("<depthAndStencil>true</depthAndStencil>"), true},
        {"True", descriptorWith("<depthAndStencil>True</depthAndStencil>"), true},
        {"padded TRUE", descriptorWith("<depthAndStencil> TRUE\n</depthAndStencil>"), true},
        {"false", descriptorWith("<depthAndStencil>false</depthAndStencil>"), false},
        {"yes", descriptorWith("<depthAndStencil>yes</depthAndStencil>"), false},
        {"missing", descriptorWith("<renderMode>direct</renderMode>"), false},
        {"in another namespace", descriptorWith("<other:depthAndStencil xmlns:other=\"urn:other\">true</other:depthAndStencil>"),
         false},
        {"prefixed own namespace",
         "<a:application "
         "xmlns:a=\"urn:test\"><a:initialWindow><a:depthAndStencil>true</a:depthAndStencil></a:initialWindow></a:application>",
         true},
        {"no namespace", "<application><initialWindow><depthAndStencil>true</depthAndStencil></initialWindow></application>",
         true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        useApplication(std::make_shared<NativeApplication>(testCase.descriptor));
        // Any descriptor that parses makes isAIR true, whatever its flags.
        EXPECT_TRUE(SystemUtil::isAIR());
        EXPECT_EQ(SystemUtil::supportsDepthAndStencil(), testCase.enabled);
    }
}

TEST_F(SystemUtilTest, WithoutAnApplicationTheDefaultsStand) {
    useApplication(nullptr);
    EXPECT_FALSE(SystemUtil::isAIR());
    // With no application the flag defaults to true, unlike a parsed descriptor lacking the
    // element, which gives false.
    EXPECT_TRUE(SystemUtil::supportsDepthAndStencil());
    EXPECT_TRUE(SystemUtil::isApplicationActive());
    EXPECT_EQ(SystemUtil::platform(), "IOS") << "the version text is read all the same";

    // Unclosed XML is treated as no application, so both defaults hold.
    useApplication(std::make_shared<NativeApplication>("<application><initialWindow>"));
    EXPECT_FALSE(SystemUtil::isAIR()) << "an unreadable descriptor";
    EXPECT_TRUE(SystemUtil::supportsDepthAndStencil());
}

TEST_F(SystemUtilTest, CallsWaitForTheNextActivationInOrder) {
    std::vector<int> calls;
    SystemUtil::executeWhenApplicationIsActive([&] { calls.push_back(0); });
    EXPECT_EQ(calls, std::vector<int>{0}) << "active at start: the call runs at once";

    dispatch(NativeApplication::DEACTIVATE);
    EXPECT_FALSE(SystemUtil::isApplicationActive());
    // i is captured by value so each queued call records its own number.
    for (int i = 1; i <= 3; ++i) SystemUtil::executeWhenApplicationIsActive([&calls, i] { calls.push_back(i); });
    EXPECT_EQ(calls, std::vector<int>{0}) << "nothing runs while inactive";

    dispatch(NativeApplication::ACTIVATE);
    EXPECT_TRUE(SystemUtil::isApplicationActive());
    // On activation the queue runs in the order the calls were added.
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3}));
    SystemUtil::executeWhenApplicationIsActive([&] { calls.push_back(4); });
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3, 4}));

    dispatch(NativeApplication::DEACTIVATE);
    dispatch(NativeApplication::ACTIVATE);
    // Each queued call runs once, so a later activation finds nothing.
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3, 4})) << "the queue was emptied";
}

TEST_F(SystemUtilTest, AThrowingCallRunsOnceAndDoesNotStopTheOthers) {
    std::vector<std::string> calls;
    SystemUtil::initialize();
    dispatch(NativeApplication::DEACTIVATE);
    SystemUtil::executeWhenApplicationIsActive([&] { calls.push_back("first"); });
    SystemUtil::executeWhenApplicationIsActive([&] {
        calls.push_back("throws");
        throw platform::ArgumentError("broken asset");
    });
    SystemUtil::executeWhenApplicationIsActive([&] {
        calls.push_back("throws too");
        throw std::runtime_error("also broken");
    });
    SystemUtil::executeWhenApplicationIsActive([&] { calls.push_back("last"); });

    // Captures trace output during activation so the second error can be looked up afterwards.
    testsupport::TraceCapture trace;
    try {
        // All four queued calls run first; then the first error, the ArgumentError, reaches the
        // dispatcher, while the later std::runtime_error is only traced.
        dispatch(NativeApplication::ACTIVATE);
        ADD_FAILURE() << "the error of the deferred call did not reach the dispatcher";
    } catch (const platform::ArgumentError& error) {
        EXPECT_EQ(error.message(), "broken asset");
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "throws", "throws too", "last"}));
    EXPECT_TRUE(trace.contains("also broken")) << "a second error is traced, not lost";

    dispatch(NativeApplication::DEACTIVATE);
    dispatch(NativeApplication::ACTIVATE);
    // A call that threw is not kept for the next activation either.
    EXPECT_EQ(calls.size(), 4u) << "no deferred call runs twice";
}

TEST_F(SystemUtilTest, ResetStopsFollowingTheApplication) {
    SystemUtil::initialize();
    SystemUtil::resetForTesting();
    dispatch(NativeApplication::DEACTIVATE);
    // After reset the deactivation no longer reaches the utility, so it still reports active.
    EXPECT_TRUE(SystemUtil::isApplicationActive()) << "the old registration was removed";
}
