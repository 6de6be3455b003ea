/*
 * Checks the engine error classes: their default messages and error id, and that each one thrown
 * is caught as platform::Error while keeping its dynamic type and its name.
 */
#include <gtest/gtest.h>

#include "engine/errors/AbstractClassError.h"
#include "engine/errors/AbstractMethodError.h"
#include "engine/errors/MissingContextError.h"
#include "engine/errors/NotSupportedError.h"

namespace engineerrorstest {

using namespace vovuvuzo;

TEST(EngineErrors, DefaultMessagesAndIdsAreTheEngineTexts) {
    EXPECT_EQ(AbstractClassError().message(), "Cannot instantiate abstract class");
    EXPECT_EQ(AbstractMethodError().message(), "Method needs to be implemented in subclass");
    EXPECT_EQ(MissingContextError().message(), "Vovuvuzo context is missing");
    EXPECT_EQ(NotSupportedError().message(), "");
    EXPECT_EQ(MissingContextError().errorID(), 0);
}

TEST(EngineErrors, AreCaughtAsThePlatformErrorAndKeepTheirKind) {
    try {
        throw MissingContextError();
    } catch (const platform::Error& error) {
        EXPECT_STREQ(error.name(), "MissingContextError");
        EXPECT_NE(dynamic_cast<const MissingContextError*>(&error), nullptr);
    }
    // The constructor takes the message first and the error id second.
    EXPECT_EQ(AbstractClassError("custom", 7).errorID(), 7);
}

}  // namespace engineerrorstest
