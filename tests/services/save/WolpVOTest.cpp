/*
 * Exercises the value-object base. Its parameters read and write the data object it was given, and
 * getSaveObject runs beforeSave and then stamps __mark on that same object. Data that is null or
 * not an object is replaced by an empty object. CountingVO counts update calls in a field and
 * saves in its data, so each check can see when the base calls each hook. The last check reads the
 * trace lines the base writes, with and without the static verbose flag.
 */
#include "services/save/WolpVO.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/util/Value.h"
#include "support/TraceCapture.h"

namespace wolptest {

using platform::Value;
using services::WolpVO;

// A value object that counts its saves in its data just before each one, and reports its error
// trace for the test.
class CountingVO : public WolpVO {
public:
    // Every instance carries this name, which the base writes as __mark on each save.
    explicit CountingVO(Value data) : WolpVO("CountingVO", std::move(data)) {}
    // Exposes the protected traceError to the checks.
    void reportError(const std::string& message) const { traceError(message); }
    int updates = 0;

protected:
    void update() override { ++updates; }
    // An absent "saves" reads as null and converts to 0, so the first save stores 1 and each later
    // save adds one.
    void beforeSave() override { setParam("saves", getParam("saves").toInt() + 1); }
};

}  // namespace wolptest

namespace {

using platform::Value;
using services::WolpVO;
using wolptest::CountingVO;

TEST(WolpVO, ParamsReadAndWriteTheDataObject) {
    // Copies of this Value share its object, so data sees what the object writes.
    const Value data = Value::object({{"kept", 1}, {"empty", nullptr}});
    const auto vo = WolpVO::make<CountingVO>(data);
    EXPECT_EQ(vo->updates, 1) << "update runs once, after construction";

    vo->setParam("fresh", "new");
    EXPECT_EQ(vo->getParam("fresh"), Value("new")) << "a new key is stored";
    EXPECT_EQ(data["fresh"], Value("new")) << "in the very data object given";
    EXPECT_TRUE(vo->isExist("kept"));
    EXPECT_FALSE(vo->isExist("empty")) << "a key holding null does not exist";
    EXPECT_TRUE(vo->getParam("empty").isNull());
    EXPECT_FALSE(vo->isExist("absent"));
    EXPECT_TRUE(vo->getParam("absent").isNull()) << "an absent key reads as null";
}

TEST(WolpVO, TheSaveObjectIsTheMarkedDataItself) {
    const Value data = Value::object({{"score", 3}});
    const auto vo = WolpVO::make<CountingVO>(data);
    const Value saved = vo->getSaveObject();
    EXPECT_EQ(saved, data) << "the same object, not a copy";
    EXPECT_EQ(saved["__mark"], Value("CountingVO"));
    EXPECT_EQ(saved["saves"], Value(1)) << "beforeSave ran first";
    vo->setParam("__mark", "changed");
    EXPECT_EQ(vo->getSaveObject()["__mark"], Value("CountingVO")) << "every save marks again";
    // Two getSaveObject calls ran beforeSave twice, so the data given holds 2.
    EXPECT_EQ(data["saves"], Value(2));
}

TEST(WolpVO, NullOrNonObjectDataGetsAnEmptyObject) {
    // None of these is an object, so each object starts empty with no "saves" member, and setParam
    // still works on it.
    for (const Value& data : {Value::null(), Value::undefined(), Value(5), Value("text")}) {
        const auto vo = WolpVO::make<CountingVO>(data);
        EXPECT_FALSE(vo->isExist("saves"));
        vo->setParam("x", 1);
        const Value saved = vo->getSaveObject();
        ASSERT_TRUE(saved.isObject());
        EXPECT_EQ(saved["x"], Value(1));
    }
}

TEST(WolpVO, TracesWhatItIsAskedToTrace) {
    const testsupport::TraceCapture traces;
    // The base's own update traces "need override"; without verbose, nothing else is traced.
    const auto base = WolpVO::make<WolpVO>("Base", Value::object({{"__mark", "Base"}}));
    EXPECT_EQ(traces.lines(), std::vector<std::string>{"need override"}) << "the base update, not verbose";

    // verbose is static, so it is set back to false before the checks to keep later objects quiet.
    WolpVO::verbose = true;
    const auto marked = WolpVO::make<CountingVO>(Value::object({{"__mark", "CountingVO"}}));
    // Construction traced "receive data", and reading an absent key traces "not found".
    marked->getParam("nothing");
    marked->setParam("nothing", 1);
    // Only the first set traces; by the second, the key exists.
    marked->setParam("nothing", 2);
    // The error line names the qualified class, wolptest::CountingVO.
    marked->reportError("broken");
    WolpVO::verbose = false;
    EXPECT_EQ(traces.lines(), (std::vector<std::string>{"need override", "[BO] receive data: CountingVO",
                                                        "[!] not found nothing", "[!] try to set (not exist) nothing",
                                                        "[!] wolptest::CountingVO : broken"}));
}

}  // namespace
