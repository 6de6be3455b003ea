#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/display/BlendMode.h"
#include "platform/util/Error.h"

using vovuvuzo::BlendMode;

namespace {

using Factors = BlendMode::Factors;

struct ModeCase {
    const char* mode;
    Factors straight;
    Factors premultiplied;
};

const std::vector<ModeCase> kModes = {
    {"none", {"one", "zero"}, {"one", "zero"}},
    {"normal", {"sourceAlpha", "oneMinusSourceAlpha"}, {"one", "oneMinusSourceAlpha"}},
    {"add", {"sourceAlpha", "destinationAlpha"}, {"one", "one"}},
    {"multiply", {"destinationColor", "oneMinusSourceAlpha"}, {"destinationColor", "oneMinusSourceAlpha"}},
    {"screen", {"sourceAlpha", "one"}, {"one", "oneMinusSourceColor"}},
    {"erase", {"zero", "oneMinusSourceAlpha"}, {"zero", "oneMinusSourceAlpha"}},
    {"below", {"oneMinusDestinationAlpha", "destinationAlpha"}, {"oneMinusDestinationAlpha", "destinationAlpha"}},
};

void expectInvalid(const std::string& mode, bool premultipliedAlpha) {
    SCOPED_TRACE("mode \"" + mode + "\"" + (premultipliedAlpha ? " premultiplied" : " straight"));
    try {
        BlendMode::getBlendFactors(mode, premultipliedAlpha);
        ADD_FAILURE() << "no error for an unknown mode";
    } catch (const platform::ArgumentError& error) {
        EXPECT_EQ(error.message(), "Invalid blend mode");
    }
}

}  // namespace

TEST(BlendMode, EveryModeHasItsFactorsInBothHalves) {
    for (const auto& expected : kModes) {
        SCOPED_TRACE(expected.mode);
        EXPECT_EQ(BlendMode::getBlendFactors(expected.mode, false), expected.straight) << "straight alpha";
        EXPECT_EQ(BlendMode::getBlendFactors(expected.mode, true), expected.premultiplied) << "premultiplied alpha";
    }
    EXPECT_EQ(BlendMode::getBlendFactors(BlendMode::NORMAL), (Factors{"one", "oneMinusSourceAlpha"}))
        << "premultiplied by default";
}

TEST(BlendMode, AutoAndUnknownNamesAreInvalid) {
    for (const bool premultiplied : {true, false}) {
        expectInvalid("auto", premultiplied);
        expectInvalid("Normal", premultiplied);
        expectInvalid("", premultiplied);
    }
}

TEST(BlendMode, RegisteringForOneHalfFillsTheOtherOnlyOnce) {
    BlendMode::registerBlendMode("test-glow", "sourceAlpha", "one", false);
    EXPECT_EQ(BlendMode::getBlendFactors("test-glow", false), (Factors{"sourceAlpha", "one"}));
    EXPECT_EQ(BlendMode::getBlendFactors("test-glow", true), (Factors{"sourceAlpha", "one"})) << "usable in both halves";

    BlendMode::registerBlendMode("test-glow", "one", "one", true);
    EXPECT_EQ(BlendMode::getBlendFactors("test-glow", true), (Factors{"one", "one"})) << "the premultiplied half is refined";
    EXPECT_EQ(BlendMode::getBlendFactors("test-glow", false), (Factors{"sourceAlpha", "one"})) << "the straight half is kept";
}

TEST(BlendMode, RegisteringAnExistingModeReplacesOnlyTheChosenHalf) {
    BlendMode::registerBlendMode(BlendMode::ADD, "one", "oneMinusSourceColor");
    EXPECT_EQ(BlendMode::getBlendFactors("add", true), (Factors{"one", "oneMinusSourceColor"}));
    EXPECT_EQ(BlendMode::getBlendFactors("add", false), (Factors{"sourceAlpha", "destinationAlpha"}));
    BlendMode::registerBlendMode(BlendMode::ADD, "one", "one");  // the built-in pair again, for other tests
}

TEST(BlendMode, EveryNameCarriesOneNumberForLife) {
    EXPECT_EQ(BlendMode::idOf(BlendMode::AUTO), BlendMode::AUTO_ID);
    EXPECT_EQ(BlendMode::idOf(BlendMode::NORMAL), BlendMode::NORMAL_ID);
    const BlendMode::Id unregistered = BlendMode::idOf("numberedButNeverRegistered");
    EXPECT_EQ(BlendMode::idOf(std::string("numberedButNeverRegistered")), unregistered) << "the same text, the same number";
    std::vector<BlendMode::Id> ids{unregistered};
    for (const auto& each : kModes) {
        const BlendMode::Id id = BlendMode::idOf(each.mode);
        EXPECT_EQ(BlendMode::nameOf(id), each.mode);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << each.mode << " shares a number";
        ids.push_back(id);
    }
}
