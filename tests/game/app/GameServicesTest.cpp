/*
 * Checks that GameServices::current() throws IllegalOperationError while nothing is installed. It
 * forwards calls to an installed recorder and throws again once that guard's scope ends.
 */
#include "game/app/GameServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/util/Error.h"
#include "support/RecordingGameServices.h"

TEST(GameServices, TheGameReachesTheInstalledServices) {
    EXPECT_THROW(game::GameServices::current(), platform::IllegalOperationError) << "nothing installed yet";
    {
        const testsupport::InstalledGameServices installed;
        game::GameServices::current().playGameover(true);
        game::GameServices::current().addPlayInstance(1, 25, 25);
        // Each call is recorded as its name then its arguments, with true written as 1.
        EXPECT_EQ(installed.calls(), (std::vector<std::string>{"playGameover 1", "addPlayInstance 1 25 25"}));
    }
    EXPECT_THROW(game::GameServices::current(), platform::IllegalOperationError) << "removed with its scope";
}
