#pragma once

#include <memory>

namespace platform {

// Gives an object a lifetime token. Listeners made from its member functions hold the token weakly
// and are skipped once the object is destroyed, even when the object was never owned by a
// shared_ptr (for example while its constructor registers listeners).
class LifetimeTracked {
public:
    LifetimeTracked() : mToken(std::make_shared<char>()) {}
    // A copy is a different object with a lifetime of its own.
    LifetimeTracked(const LifetimeTracked&) : mToken(std::make_shared<char>()) {}
    LifetimeTracked& operator=(const LifetimeTracked&) noexcept { return *this; }

    std::weak_ptr<const void> lifetimeToken() const noexcept { return mToken; }

protected:
    ~LifetimeTracked() = default;

private:
    std::shared_ptr<const char> mToken;
};

}  // namespace platform
