#pragma once

#include <string>

namespace testsupport {

// The message of the error of kind Error that the action raises, or "(nothing raised)".
template <class Error, class Action>
std::string messageOf(Action action) {
    try {
        action();
    } catch (const Error& error) {
        return error.message();
    }
    return "(nothing raised)";
}

}  // namespace testsupport
