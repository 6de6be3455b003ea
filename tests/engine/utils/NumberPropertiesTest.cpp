/*
 * Checks that numeric properties looked up by name form a chain through the class hierarchy. Dot
 * answers "x" itself and hands every other name to EventDispatcher, which answers none of them, so
 * those calls report failure.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "engine/events/EventDispatcher.h"
#include "engine/utils/NumberProperties.h"

namespace {

// A dispatcher with one numeric property of its own, chaining every other name to its base.
class Dot : public vovuvuzo::EventDispatcher {
public:
    bool getNumber(std::string_view name, double& out) const override {
        // Returning the base's answer for every other name keeps the chain going to the classes
        // above.
        if (name != "x") return EventDispatcher::getNumber(name, out);
        out = mX;
        return true;
    }
    bool setNumber(std::string_view name, double value) override {
        if (name != "x") return EventDispatcher::setNumber(name, value);
        mX = value;
        return true;
    }

private:
    double mX = 0.0;
};

}  // namespace

TEST(NumberProperties, ClassesAnswerTheirOwnNamesAndChainTheRest) {
    Dot dot;
    vovuvuzo::NumberProperties& properties = dot;
    EXPECT_TRUE(properties.setNumber("x", 4.5));
    double value = -1.0;
    EXPECT_TRUE(properties.getNumber("x", value));
    EXPECT_EQ(value, 4.5);
    EXPECT_TRUE(properties.hasNumber("x"));

    // hasNumber agrees with getNumber and setNumber: it is false for names no class in the chain
    // handles.
    EXPECT_FALSE(properties.hasNumber("alpha")) << "a dispatcher has no numeric properties of its own";
    EXPECT_FALSE(properties.setNumber("alpha", 1.0));
    EXPECT_FALSE(properties.getNumber("alpha", value));
    EXPECT_EQ(value, 4.5) << "a failed read leaves the output alone";
}
