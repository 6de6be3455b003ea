#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The runtime's error kinds: every failure the system raises is one of these (or an engine type
// derived from them), carrying the message text and a numeric id (0 when the raiser gives none).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message = "", int id = 0) : std::runtime_error(message), mId(id) {}

    std::string message() const { return what(); }
    int errorID() const noexcept { return mId; }
    // The kind's name as the runtime prints it ("Error", "ArgumentError", ...).
    virtual const char* name() const noexcept { return "Error"; }

private:
    int mId;
};

class ArgumentError : public Error {
public:
    using Error::Error;
    const char* name() const noexcept override { return "ArgumentError"; }
};

class RangeError : public Error {
public:
    using Error::Error;
    const char* name() const noexcept override { return "RangeError"; }
};

class IllegalOperationError : public Error {
public:
    using Error::Error;
    const char* name() const noexcept override { return "IllegalOperationError"; }
};

// Raised where the runtime would fail on a null reference or a value of the wrong type.
class TypeError : public Error {
public:
    using Error::Error;
    const char* name() const noexcept override { return "TypeError"; }
};

}  // namespace platform
