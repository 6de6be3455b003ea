#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// A hash of text under a key drawn at random once per process (SipHash-1-3). Names chosen outside
// the process cannot be made to collide under a key they do not know, so a table hashed with it
// stays fast whatever names it is given. Takes std::string and std::string_view alike.
struct KeyedHash {
    using is_transparent = void;

    std::size_t operator()(std::string_view text) const noexcept;
};

}  // namespace platform
