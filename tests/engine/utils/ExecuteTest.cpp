/*
 * Exercises execute, which calls a callable with whatever arguments are given. Missing trailing
 * parameters get value-initialised defaults of their declared types, extra arguments are dropped,
 * and null or empty callables are skipped. The free functions record into gReceived and the
 * lambdas into local vectors. Owner stands in for a member callback that a weak_ptr guards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/utils/Execute.h"

namespace executetest {

using namespace vovuvuzo;

namespace {

// Overwritten whole by each free-function call, so each check reads only the call just before it.
std::vector<int> gReceived;

void twoInts(int a, int b) { gReceived = {a, b}; }

void noArguments() noexcept { gReceived = {-1}; }

class Owner {
public:
    void onReady(int code, const std::string& text) {
        mCode = code;
        mText = text;
    }
    int mCode = 0;
    std::string mText = "unset";
};

}  // namespace

TEST(Execute, PadsMissingArgumentsWithDefaultsAndDropsExtras) {
    std::vector<int> seen;
    auto lambda = [&seen](int a, int b) { seen = {a, b}; };
    execute(lambda, 1);
    EXPECT_EQ(seen, (std::vector<int>{1, 0})) << "one argument given to two parameters";
    execute(lambda, 1, 2, 3);
    EXPECT_EQ(seen, (std::vector<int>{1, 2})) << "the third argument is dropped";

    execute(&twoInts, 7);
    EXPECT_EQ(gReceived, (std::vector<int>{7, 0})) << "function pointer";
    execute(twoInts, 7, 8, 9);
    EXPECT_EQ(gReceived, (std::vector<int>{7, 8})) << "function reference";
    execute(noArguments, 1, 2);
    EXPECT_EQ(gReceived, std::vector<int>{-1}) << "noexcept function without parameters";

    std::function<void(int, int)> function = [&seen](int a, int b) { seen = {a * 10, b * 10}; };
    execute(function, 4);
    EXPECT_EQ(seen, (std::vector<int>{40, 0})) << "std::function";

    int calls = 0;
    // calls is captured by copy, and mutable lets the lambda increment that copy, so its first
    // call records 1.
    auto counter = [calls, &seen]() mutable { seen = {++calls}; };
    execute(counter, "ignored");
    EXPECT_EQ(seen, std::vector<int>{1}) << "mutable lambda without parameters";
}

TEST(Execute, ConvertsArgumentsAndDefaultsToTheDeclaredTypes) {
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> weak = owner;
    // Locking the weak_ptr skips the call once the owner is destroyed; here the owner stays alive
    // throughout.
    auto bound = [weak](int code, const std::string& text) {
        if (auto self = weak.lock()) self->onReady(code, text);
    };
    execute(bound, 5, "ready");
    EXPECT_EQ(owner->mCode, 5);
    EXPECT_EQ(owner->mText, "ready");
    // The code becomes 6, and the defaulted text replaces the earlier "ready".
    execute(bound, 6);
    EXPECT_EQ(owner->mText, "") << "a missing text is the empty string";

    std::shared_ptr<int> received = std::make_shared<int>(1);
    // With no arguments at all, both parameters are defaulted. received starts non-null, so the
    // later check proves it was overwritten with the null default.
    execute([&received](std::shared_ptr<int> value, double number) {
        received = value;
        EXPECT_EQ(number, 0.0);
    });
    EXPECT_EQ(received, nullptr) << "a missing pointer is null";
}

TEST(Execute, NullCallbacksDoNothing) {
    // Calling an empty std::function would throw std::bad_function_call, and a null pointer crash.
    std::function<void(int)> empty;
    EXPECT_NO_THROW(execute(empty, 1));
    void (*nullFunction)(int) = nullptr;
    EXPECT_NO_THROW(execute(nullFunction, 1));
    // A bare nullptr literal is accepted as the callable as well.
    EXPECT_NO_THROW(execute(nullptr, 1, 2));
}

}  // namespace executetest
