#pragma once

#include <string>
#include <string_view>

namespace services {

// Player ids: 36 characters of upper-case hexadecimal digits in five groups joined by "-"
// (8-4-4-4-12), the first 128 bits of the SHA-1 digest of the current time, the device's
// description, a random number and a running count. Not an RFC 4122 UUID. Main thread only.
class GUID {
public:
    GUID() = delete;

    // A new id. The random part comes from the ids stream of the process's random source, which
    // the operating system seeds whatever seed the run was given.
    static std::string create();
    // The id that the input text `text` gives: its digest, upper case, in the 8-4-4-4-12 form.
    static std::string fromText(std::string_view text);

    // The number of ids made so far in this process.
    static double counter() noexcept { return sCounter; }

private:
    static std::string calculate(std::string_view text);

    static double sCounter;
};

}  // namespace services
