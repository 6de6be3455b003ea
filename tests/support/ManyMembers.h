#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/util/Value.h"

// The members of a large object as the JSON and AMF3 readers meet them: "m0" to "m<count - 1>",
// each valued by its number, after which the first and the middle one come again with the text
// "last". A reader must keep them in their first order, each repeated one with its last value.
namespace testsupport {

std::string manyMemberName(std::size_t index);
// The members given again, in the order they come.
std::vector<std::size_t> repeatedMembers(std::size_t count);

testing::AssertionResult holdsManyMembers(const platform::Value& object, std::size_t count);

}  // namespace testsupport
